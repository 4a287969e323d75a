#!/usr/bin/env python3
"""Servidor SMTP hostil de uma conexão, para os testes do cliente.

  smtp-hostil.py MODO CERTIFICADO CHAVE

Escreve "porta N" quando está ouvindo.
  injetar: depois do "220" do STARTTLS, manda em claro uma resposta "250" que o cliente não
           deve ler; no TLS, recusa o EHLO com 554.
  calado:  aceita a conexão e não diz nada.
"""
import socket
import ssl
import sys
import time

modo, certificado, chave = sys.argv[1:4]
servidor = socket.socket()
servidor.bind(("127.0.0.1", 0))
servidor.listen(1)
print("porta", servidor.getsockname()[1], flush=True)
conexao, _ = servidor.accept()
if modo == "calado":
    time.sleep(30)
    sys.exit(0)
arquivo = conexao.makefile("rb")
conexao.sendall(b"220 hostil ESMTP\r\n")
arquivo.readline()  # EHLO
conexao.sendall(b"250-hostil\r\n250 STARTTLS\r\n")
arquivo.readline()  # STARTTLS
conexao.sendall(b"220 pronto\r\n250 resposta injetada antes do TLS\r\n")
contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contexto.load_cert_chain(certificado, chave)
protegida = contexto.wrap_socket(conexao, server_side=True)
linhas = protegida.makefile("rb")
while True:
    linha = linhas.readline()
    if not linha:
        break
    if linha.upper().startswith(b"QUIT"):
        protegida.sendall(b"221 fim\r\n")
        break
    protegida.sendall(b"554 recusado pelo servidor\r\n")
