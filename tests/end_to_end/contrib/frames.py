"""What a test receiver wrote: one line per received message, "APP MSG" with
the message JSON-escaped (a JSON string without its quotes, or a JSON object
with the member "msg"), so that every message boundary is kept."""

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
            app, _, body = line.rstrip(b"\n").partition(b" ")
            if body.startswith(b"{"):
                text = json.loads(body).get("msg", "")
            else:
                text = json.loads(b'"' + body + b'"')
            frames[KINDS.get(app.decode(errors="replace"), "other")].append(text.encode())
    return frames


def count_frames(path):
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        return sum(1 for _ in f)
