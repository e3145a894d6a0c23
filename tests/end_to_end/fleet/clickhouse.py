"""A ClickHouse server started by the test in the foreground on 127.0.0.1,
with its own configuration, data directory and ports, stopped by its
process id; and queries to it through its HTTP interface."""

import os
import subprocess
import time
import urllib.error
import urllib.parse
import urllib.request

CONFIG = """<?xml version="1.0"?>
<yandex>
  <logger><level>warning</level><console>1</console></logger>
  <listen_host>127.0.0.1</listen_host>
  <http_port>{http_port}</http_port>
  <tcp_port>{tcp_port}</tcp_port>
  <interserver_http_port>{interserver_port}</interserver_http_port>
  <path>{directory}/data/</path>
  <tmp_path>{directory}/tmp/</tmp_path>
  <users_config>users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <mark_cache_size>67108864</mark_cache_size>
</yandex>
"""

USERS = """<?xml version="1.0"?>
<yandex>
  <profiles><default/></profiles>
  <users>
    <default>
      <password></password>
      <networks><ip>127.0.0.1</ip></networks>
      <profile>default</profile>
      <quota>default</quota>
    </default>
  </users>
  <quotas><default/></quotas>
</yandex>
"""


class Server:
    def __init__(self, directory, http_port, tcp_port, interserver_port, config_d=None):
        """config_d: {file name: text} for directory/config.d/."""
        self.directory = directory
        self.http_port = http_port
        self.tcp_port = tcp_port
        self.process = None
        os.makedirs(os.path.join(directory, "config.d"), exist_ok=True)
        with open(os.path.join(directory, "config.xml"), "w") as out:
            out.write(CONFIG.format(http_port=http_port, tcp_port=tcp_port,
                                    interserver_port=interserver_port, directory=directory))
        with open(os.path.join(directory, "users.xml"), "w") as out:
            out.write(USERS)
        for name, text in (config_d or {}).items():
            with open(os.path.join(directory, "config.d", name), "w") as out:
                out.write(text)

    def start(self, seconds=60):
        output = open(os.path.join(self.directory, "stderr"), "ab")
        self.process = subprocess.Popen(
            ["clickhouse-server", "--config-file", os.path.join(self.directory, "config.xml")],
            stdout=output, stderr=subprocess.STDOUT, cwd=self.directory)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"clickhouse-server ended with status {self.process.returncode}")
            try:
                if self.query("SELECT 1").strip() == "1":
                    return
            except (OSError, RuntimeError):
                time.sleep(0.2)
        raise RuntimeError(f"clickhouse-server does not answer after {seconds} s")

    def stop(self, seconds=60):
        """SIGTERM to its process id, then its end."""
        if self.process is None or self.process.poll() is not None:
            return
        os.kill(self.process.pid, 15)
        try:
            self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            os.kill(self.process.pid, 9)
            self.process.wait()

    def query(self, sql, data=None):
        """The answer of `sql` (TabSeparated unless it says), or RuntimeError."""
        url = f"http://127.0.0.1:{self.http_port}/?" + urllib.parse.urlencode({"query": sql})
        try:
            with urllib.request.urlopen(urllib.request.Request(url, data=data if data is not None else b""), timeout=60) as answer:
                return answer.read().decode()
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{sql[:200]}: {error.read().decode(errors='replace')[:500]}")

    def run_file(self, path):
        """Runs the statements of an SQL file with clickhouse-client, as an
        operator does."""
        with open(path) as sql:
            result = subprocess.run(["clickhouse-client", "--host", "127.0.0.1", "--port",
                                     str(self.tcp_port), "--multiquery"], stdin=sql,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"clickhouse-client < {path}: {result.stderr.decode()[:1000]}")

    def rows(self, sql):
        """The answer of `sql` as lists of fields."""
        return [line.split("\t") for line in self.query(sql).splitlines()]
