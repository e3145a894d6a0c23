"""A certificate authority of the test, made with openssl: the centre's
certificate (for 127.0.0.1) and one certificate per sending host, its
common name the host's name."""

import os
import subprocess


def _openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make(directory, hosts):
    """Writes ca.pem, central.pem/.key and HOST.pem/.key for each host into
    directory (which it makes). Returns directory."""
    os.makedirs(directory, exist_ok=True)
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=torin fleet test CA", "-keyout", "ca.key", "-out", "ca.pem", cwd=directory)
    for name, extension in [("central", "subjectAltName=IP:127.0.0.1,DNS:localhost")] + [
            (host, "extendedKeyUsage=clientAuth") for host in hosts]:
        _openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", f"/CN={name}",
                 "-keyout", f"{name}.key", "-out", f"{name}.csr", cwd=directory)
        with open(os.path.join(directory, f"{name}.ext"), "w") as out:
            out.write(extension + "\n")
        _openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                 "-CAcreateserial", "-days", "2", "-extfile", f"{name}.ext", "-out", f"{name}.pem",
                 cwd=directory)
        os.chmod(os.path.join(directory, f"{name}.key"), 0o600)
    return directory
