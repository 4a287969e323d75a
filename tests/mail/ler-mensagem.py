#!/usr/bin/python3
"""Lê uma mensagem com o pacote email do Python (independente do código em teste):
escreve os cabeçalhos decodificados e a árvore de partes, e grava cada anexo na pasta."""

import email
import email.policy
import pathlib
import sys

mensagem = email.message_from_bytes(pathlib.Path(sys.argv[1]).read_bytes(), policy=email.policy.default)
pasta = pathlib.Path(sys.argv[2])
for nome in ("From", "To", "Cc", "Reply-To", "Subject", "X-Mailer", "Return-Receipt-To",
             "Disposition-Notification-To"):
    if mensagem[nome] is not None:
        print(f"{nome}: {mensagem[nome]}")
for parte in mensagem.walk():
    linha = f"parte: {parte.get_content_type()}"
    if parte.get_content_charset():
        linha += f" charset={parte.get_content_charset()}"
    if parte.get_content_disposition():
        linha += f" {parte.get_content_disposition()}"
    if parte.get_filename():
        linha += f" arquivo={parte.get_filename()}"
        (pasta / parte.get_filename()).write_bytes(parte.get_payload(decode=True))
    elif parte.get_content_maintype() == "text":
        linha += " texto=" + parte.get_content().strip().replace("\n", "|")
    print(linha)
