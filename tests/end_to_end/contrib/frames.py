"""What a test receiver wrote: one line per received message, "APP MSG" with
the message JSON-escaped (a JSON string without its quotes) or in base64
after "b64:", so that every message boundary is kept."""

import base64
import json
import os

KINDS = {"torin-log": ".log", "torin-biz": ".biz", "torin-bizx": ".bizx"}


def read_frames(path):
    """{".log": [message bytes...], ".biz": [...], ".bizx": [...]}; other
    messages under "other"."""
    frames = {".log": [], ".biz": [], ".bizx": [], "other": []}
    if not os.path.exists(path):
        return frames
    with open(path, "rb") as f:
        for line in f:
            app, _, body = line.rstrip(b"\n").partition(b" ")
            if body.startswith(b"b64:"):
                frames[KINDS.get(app.decode(errors="replace"), "other")].append(base64.b64decode(body[4:]))
                continue
            # Bytes that are not UTF-8 (a GBK text) pass through as they are.
            body = body.decode("utf-8", "surrogateescape")
            if body.startswith("{"):
                text = json.loads(body).get("msg", "")
            else:
                text = json.loads('"' + body + '"')
            frames[KINDS.get(app.decode(errors="replace"), "other")].append(
                text.encode("utf-8", "surrogateescape"))
    return frames


def count_frames(path):
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        return sum(1 for _ in f)
