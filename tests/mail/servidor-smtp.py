#!/usr/bin/python3
"""Servidor SMTP de teste no loopback (aiosmtpd): uma porta com TLS desde o primeiro
byte, outra com STARTTLS obrigatório antes do AUTH e uma terceira sem TLS nenhum, que
aceita AUTH em claro e anota cada tentativa em auth.log. Cada mensagem recebida vai para a
pasta como N.eml, com o envelope em N.env (remetente e destinatários, um por linha).
Escreve "portas TLS STARTTLS CLARO" quando está pronto."""

import argparse
import asyncio
import pathlib
import socket
import ssl
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Guardar:
    def __init__(self, pasta):
        self.pasta = pathlib.Path(pasta)
        self.n = 0

    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        (self.pasta / f"{self.n}.eml").write_bytes(envelope.original_content)
        (self.pasta / f"{self.n}.env").write_text("\n".join([envelope.mail_from, *envelope.rcpt_tos]))
        return "250 OK"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pasta", required=True)
    p.add_argument("--certificado", required=True)
    p.add_argument("--chave", required=True)
    p.add_argument("--usuario", default="lumo")
    p.add_argument("--senha", default="segredo")
    p.add_argument("--recusar-login", action="store_true")
    p.add_argument("--duracao", type=int, default=120)
    a = p.parse_args()

    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(a.certificado, a.chave)

    def autenticar(server, session, envelope, mechanism, dados):
        with open(pathlib.Path(a.pasta) / "auth.log", "a") as log:
            log.write(mechanism + "\n")
        if a.recusar_login:
            return AuthResult(success=False, handled=False, message="535 5.7.8 Recusado pelo teste %d" % time.monotonic_ns())
        ok = isinstance(dados, LoginPassword) and dados.login == a.usuario.encode() and dados.password == a.senha.encode()
        return AuthResult(success=ok, handled=False)

    guardar = Guardar(a.pasta)
    portas = [porta_livre(), porta_livre(), porta_livre()]
    comum = dict(hostname="127.0.0.1", authenticator=autenticar, data_size_limit=10 * 1024 * 1024)
    # Na porta de TLS implícito a conexão já é cifrada (o aiosmtpd só reconhece o STARTTLS).
    implicito = Controller(guardar, port=portas[0], ssl_context=contexto, auth_require_tls=False, **comum)
    starttls = Controller(guardar, port=portas[1], tls_context=contexto, require_starttls=True,
                          auth_require_tls=True, **comum)
    claro = Controller(guardar, port=portas[2], auth_require_tls=False, **comum)
    for c in (implicito, starttls, claro):
        c.start()
    print("portas %d %d %d" % tuple(portas), flush=True)
    try:
        time.sleep(a.duracao)
    finally:
        for c in (implicito, starttls, claro):
            c.stop()


if __name__ == "__main__":
    main()
