#!/usr/bin/env bash
# Manual do mdfe (seção 1) gerado da sua ajuda: a geral vira SYNOPSIS/DESCRIPTION e a de
# cada verbo, uma subseção de VERBOS. Uso: gerar-manual.sh CAMINHO/mdfe SAIDA.1.gz
set -euo pipefail
mdfe=$1
saida=$2
mkdir -p "$(dirname "$saida")"
extra=$(mktemp)
trap 'rm -f "$extra" "$extra.1"' EXIT
# Texto da ajuda como roff: barras e hífens escapados, linhas que começam por "." ou "'"
# protegidas.
roff() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }
{
  echo "[NAME]"
  echo "mdfe \\- MDF-e (manifesto eletrônico de documentos fiscais) na linha de comando"
  echo "[VERBOS]"
  for verbo in $("$mdfe" --help | sed -n 's/^  mdfe \([a-z-]*\).*/\1/p'); do
    ajuda=$("$mdfe" "$verbo" --help)
    echo ".SS $verbo"
    echo ".B mdfe"
    sed -n '1s/^Uso: mdfe //p' <<< "$ajuda" | roff
    echo ".PP"
    sed -e '1,2d' -e 's/^$/.PP/' <<< "$ajuda" | roff
  done
  echo "[AMBIENTE]"
  echo ".TP"
  echo ".B MDFE_CERT_SENHA"
  echo "senha do certificado (PFX); nunca na linha de comando."
  echo ".TP"
  echo ".B MDFE_SMTP_SENHA"
  echo "senha da conta de e-mail do verbo email."
  echo "[VEJA TAMBÉM]"
  echo "mdfe-app, sefaz-sim"
} > "$extra"
help2man --no-info --no-discard-stderr --locale=C.UTF-8 --section=1 --include="$extra" --output="$extra.1" "$mdfe"
gzip -9n < "$extra.1" > "$saida"
