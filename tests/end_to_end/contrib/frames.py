"""What a test receiver wrote: one line per received message, "APP MSG" with
the message JSON-escaped, so that every message boundary is kept."""

import json
import os

KINDS = {"torin-log": ".log", "torin-biz": ".biz"}


def read_frames(path):
    """{".log": [message bytes...], ".biz": [...]}; other messages under "other"."""
    frames = {".log": [], ".biz": [], "other": []}
    if not os.path.exists(path):
        return frames
    with open(path, "rb") as f:
        for line in f:
            line = line.rstrip(b"\n")
            app, _, body = line.partition(b" ")
            text = json.loads(b'"' + body + b'"')
            frames[KINDS.get(app.decode(errors="replace"), "other")].append(text.encode())
    return frames


def count_frames(path):
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        return sum(1 for _ in f)
