-- torin.records: one table over the records_local tables of the cluster
-- "torin_fleet" (remote_servers.xml), on every server that the central
-- syslog-ng inserts into or that answers queries:
--   clickhouse-client --multiquery < records_distributed.sql
-- A record goes to the shard its host, file and offset hash to, so every
-- copy of it lands on the same shard, where FINAL folds them.
CREATE TABLE IF NOT EXISTS torin.records AS torin.records_local
ENGINE = Distributed(torin_fleet, torin, records_local, cityHash64(host, file, offset));
