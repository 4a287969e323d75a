#!/usr/bin/env bash
# Um token A3 de teste no SoftHSM2, com o certificado, a chave privada e a pública de empresa
# (como os tokens trazem) e, sem chave, o certificado de outra (que não deve ser oferecido).
#   PIN do usuário: 1234; PIN do SO: 12345678; rótulo: "LUMO A3"
# Uso: gerar-token.sh PASTA-DOS-CERTIFICADOS PASTA-DO-TOKEN
set -euo pipefail
certs=$1
pasta=$2
modulo=/usr/lib/softhsm/libsofthsm2.so
rm -rf "$pasta"
mkdir -p "$pasta/tokens"
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$pasta" \
  > "$pasta/softhsm2.conf"
export SOFTHSM2_CONF=$pasta/softhsm2.conf
softhsm2-util --init-token --free --label "LUMO A3" --so-pin 12345678 --pin 1234 >/dev/null
der() { openssl "$1" -in "$2" -outform DER -out "$3"; }
der x509 "$certs/empresa.crt" "$pasta/empresa.crt.der"
openssl pkcs8 -topk8 -nocrypt -in "$certs/empresa.key" -outform DER -out "$pasta/empresa.key.der"
der x509 "$certs/outra.crt" "$pasta/outra.crt.der"
openssl pkey -in "$certs/empresa.key" -pubout -outform DER -out "$pasta/empresa.pub.der"
gravar() {  # arquivo tipo id rótulo
  pkcs11-tool --module "$modulo" --login --pin 1234 --write-object "$1" --type "$2" --id "$3" \
    --label "$4" >/dev/null 2>>"$pasta/pkcs11-tool.log"
}
gravar "$pasta/empresa.key.der" privkey 01 empresa
gravar "$pasta/empresa.pub.der" pubkey 01 empresa
gravar "$pasta/empresa.crt.der" cert 01 empresa
gravar "$pasta/outra.crt.der" cert 02 outra
rm -f "$pasta"/*.der
echo "$SOFTHSM2_CONF"
