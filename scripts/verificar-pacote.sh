#!/usr/bin/env bash
# O pacote Debian como um usuário o recebe: gerado pelo cpack, sem erros do lintian,
# instalado pelo apt, com a entrada de menu e o manual válidos, e a demonstração inteira
# rodando com os programas instalados numa pasta qualquer (os schemas vêm de
# /usr/share/lumo-mdfe). Roda como root, depois de scripts/build.sh.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz/build"
rm -f lumo-mdfe_*.deb
cpack -G DEB > /dev/null
pacote=$(ls lumo-mdfe_*.deb)
echo "pacote: $pacote"
relatorio=$(lintian --tag-display-limit 0 "$pacote" 2>&1 | grep -v "root privileges" || true)
[ -z "$relatorio" ] || echo "$relatorio"
if grep -q '^E: ' <<< "$relatorio"; then echo "lintian achou erros" >&2; exit 1; fi
apt-get install -y "./$pacote" > /dev/null
desktop-file-validate /usr/share/applications/lumo-mdfe.desktop
man -w mdfe mdfe-app sefaz-sim > /dev/null
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
cd "$pasta"
MDFE_DEMO_INSTALADOS=1 bash "$raiz/scripts/demo.sh" "$pasta/demo" > demo.log 2>&1 || { cat demo.log >&2; exit 1; }
grep -q "^Válido$" demo.log && grep -q "^100 - Autorizado" demo.log && grep -q "^135 - " demo.log &&
  ls demo/pdf/*-mdfe.pdf > /dev/null || { cat demo.log >&2; exit 1; }
echo "pacote instalado e verificado: $(/usr/bin/mdfe --version)"
