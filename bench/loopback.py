"""Helpers shared by the Python trials in this folder."""
import base64
import json


def loopback_ticket(ticket):
    """A receiver's ticket cut down to its 127.x addresses, so that a trial stays on loopback."""
    body = ticket[4:] if ticket.startswith("kn1.") else ticket
    addr = json.loads(base64.urlsafe_b64decode(body + "=" * (-len(body) % 4)))
    addr["addrs"] = [a for a in addr.get("addrs", []) if str(a.get("Ip", "")).startswith("127.")]
    text = base64.urlsafe_b64encode(json.dumps(addr, separators=(",", ":")).encode()).decode()
    return "kn1." + text.rstrip("=")
