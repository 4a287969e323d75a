#!/usr/bin/env bash
# Certificados de teste: uma AC e titulares com os otherNames do ICP-Brasil no SAN.
#   empresa.pfx          CN "EMPRESA TESTE LTDA:12345678000195", 2.16.76.1.3.3 em OCTET STRING
#   empresa-legacy.pfx   o mesmo, protegido com RC2/3DES (como o Windows exporta)
#   outra.pfx            CN sem número; CNPJ 11222333000181 só no SAN, em PrintableString
#   pessoa.pfx           CN sem número; 2.16.76.1.3.1 com nascimento + CPF 52998224725
#   curto.pfx            como empresa.pfx, mas vence em 10 dias
#   servidor.crt/.key    certificado TLS de 127.0.0.1/localhost, pela mesma AC
#   intruso.pfx          cliente emitido por outra AC (outra-ca.crt)
#   vencido.pfx          como empresa.pfx, mas venceu em 2021
#   alfanumerico.pfx     CN "LUMO TRANSPORTES:LUMO7TRA000139", CNPJ alfanumérico no SAN
# Senha de todos: senha123. Uso: gerar-certificados.sh PASTA
set -euo pipefail
pasta=$1
mkdir -p "$pasta"
cd "$pasta"
senha=pass:senha123

# A AC vale desde 2023 e os titulares desde 2024: documentos de teste de data fixa (2025)
# foram assinados com o certificado já válido, como na vida real, e a cadeia confere nessa
# data. Datas escolhidas só pelo "openssl ca", que pede um cadastro mínimo.
: > index.txt
printf '[ca]\ndefault_ca=ac\n[ac]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\ndefault_md=sha256\npolicy=livre\npreserve=yes\nunique_subject=no\n[livre]\ncommonName=supplied\norganizationName=optional\norganizationalUnitName=optional\ncountryName=optional\n[v3_ac]\nbasicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\nsubjectKeyIdentifier=hash\n' > ac.cnf
desde=20240101000000Z
ate() { date -u -d "+$1 days" +%Y%m%d%H%M%SZ; }
echo 7E > serial
openssl req -new -newkey rsa:2048 -nodes -keyout ca.key -out ca.csr -subj "/C=BR/O=ICP-Brasil/CN=AC TESTE RFB v5" \
  2>/dev/null
openssl ca -batch -selfsign -config ac.cnf -keyfile ca.key -in ca.csr -out ca.crt -notext -startdate 20230101000000Z \
  -enddate "$(ate 3650)" -extensions v3_ac -preserveDN 2>/dev/null

emitir() {  # nome subject serial valor-do-SAN [dias]
  local nome=$1 subject=$2 serial=$3 san=$4 dias=${5:-825}
  openssl req -newkey rsa:2048 -nodes -keyout "$nome.key" -out "$nome.csr" -subj "$subject" 2>/dev/null
  printf 'subjectAltName=%s\n' "$san" > "$nome.ext"
  echo "${serial#0x}" > serial
  openssl ca -batch -config ac.cnf -cert ca.crt -keyfile ca.key -in "$nome.csr" -out "$nome.crt" -notext \
    -startdate "$desde" -enddate "$(ate "$dias")" -extfile "$nome.ext" -preserveDN 2>/dev/null
  openssl pkcs12 -export -in "$nome.crt" -inkey "$nome.key" -certfile ca.crt -out "$nome.pfx" -passout "$senha"
}

emitir empresa "/C=BR/O=ICP-Brasil/OU=Teste/CN=EMPRESA TESTE LTDA:12345678000195" 0x0A1B2C3D \
  "otherName:2.16.76.1.3.3;OCTETSTRING:12345678000195"
emitir outra "/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA SA" 0x01 \
  "otherName:2.16.76.1.3.3;PRINTABLESTRING:11222333000181"
emitir pessoa "/C=BR/O=ICP-Brasil/CN=JOAO DA SILVA" 0x02 \
  "otherName:2.16.76.1.3.1;PRINTABLESTRING:0101198052998224725000000000000000000000000"
emitir alfanumerico "/C=BR/O=ICP-Brasil/OU=Teste/CN=LUMO TRANSPORTES:LUMO7TRA000139" 0x04 \
  "otherName:2.16.76.1.3.3;OCTETSTRING:LUMO7TRA000139"
emitir curto "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:12345678000195" 0x03 \
  "otherName:2.16.76.1.3.3;OCTETSTRING:12345678000195" 10
openssl pkcs12 -export -legacy -in empresa.crt -inkey empresa.key -certfile ca.crt \
  -out empresa-legacy.pfx -passout "$senha"
openssl req -newkey rsa:2048 -nodes -keyout servidor.key -out servidor.csr -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' > servidor.ext
openssl x509 -req -in servidor.csr -CA ca.crt -CAkey ca.key -set_serial 0x10 -days 825 -extfile servidor.ext \
  -out servidor.crt 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout outra-ca.key -out outra-ca.crt -days 3650 \
  -subj "/C=BR/CN=OUTRA AC" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout intruso.key -out intruso.csr -subj "/CN=INTRUSO:11222333000181" 2>/dev/null
openssl x509 -req -in intruso.csr -CA outra-ca.crt -CAkey outra-ca.key -set_serial 0x20 -days 825 \
  -out intruso.crt 2>/dev/null
openssl pkcs12 -export -in intruso.crt -inkey intruso.key -out intruso.pfx -passout "$senha"
echo 40 > serial
openssl req -newkey rsa:2048 -nodes -keyout vencido.key -out vencido.csr \
  -subj "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:12345678000195" 2>/dev/null
openssl ca -batch -config ac.cnf -cert ca.crt -keyfile ca.key -in vencido.csr -out vencido.crt -notext \
  -startdate 20200101000000Z -enddate 20210315120000Z 2>/dev/null
openssl pkcs12 -export -in vencido.crt -inkey vencido.key -certfile ca.crt -out vencido.pfx -passout "$senha"
openssl x509 -in empresa.crt -noout -enddate | cut -d= -f2 > empresa.vencimento
