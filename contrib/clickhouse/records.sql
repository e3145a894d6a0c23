-- The records of a fleet's torin_log files, one row per record, as the
-- central syslog-ng (contrib/syslog-ng/fleet-receiver.conf) inserts them
-- from `torin-log follow --json --packets` on every host. For ClickHouse
-- 18.16 and later:
--   clickhouse-client --multiquery < records.sql
-- on every server of the cluster, then records_distributed.sql.
--
-- A record sent twice (a sender restarted reads its files from the start
-- again, a batch retried after a timeout) has the same host, file and
-- offset: ReplacingMergeTree keeps one row per sorting key. The key holds,
-- before host, file and offset, only values that are the same each time a
-- record is sent (its kind, function id and time), so two copies always
-- share a key; the time also keeps apart two records at the same offset of
-- a piece name used again after the service deleted the old piece.
-- Copies are merged away in the background: a query that must not count
-- one twice reads with FINAL.
--
-- The time is the record's time stamp, the wall clock of its host; a
-- time-stamp line that does not read leaves 0000-00-00 00:00:00 and the
-- line in time_text. Texts are UTF-8; a record whose bytes are neither
-- UTF-8 nor GBK keeps them in record_base64. Packets are base64.
CREATE DATABASE IF NOT EXISTS torin;

CREATE TABLE IF NOT EXISTS torin.records_local
(
    host String,          -- the sender's certificate name, never the message's
    time_text String,
    time DateTime DEFAULT toDateTimeOrZero(time_text),
    kind String,          -- sys_error biz_error event undefined_event
                          -- biz_exception_event biz_exception damaged
    level String,         -- Event, Warning, Error, ... (events, exceptions)
    function_id Int32,    -- errors and business exceptions
    event_id Int32,       -- events
    biz_errno Int32,      -- system errors: "Error no."
    sys_errno Int32,      -- system errors: "System errno"
    location String,
    message String,       -- events: the message
    biz_errinfo String,   -- system errors: "Error info"
    sys_errinfo String,   -- system errors: "System errinfo"
    description String,
    module String,
    record String,        -- the whole record as text
    record_base64 String, -- its bytes, when they are no text
    packet String,        -- error records: the request packet, base64
    file String,          -- the log file's name on its host
    offset UInt64,        -- the record's offset in that file
    received DateTime DEFAULT now()
)
ENGINE = ReplacingMergeTree
PARTITION BY toYYYYMM(time)
ORDER BY (kind, function_id, time, host, file, offset);
