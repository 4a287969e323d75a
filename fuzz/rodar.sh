#!/bin/bash
# Roda um alvo de fuzzing: fuzz/rodar.sh PASTA_DO_BUILD ALVO SEGUNDOS [opções do libFuzzer]
# O corpus fica em PASTA_DO_BUILD/fuzz/corpus/ALVO (semeado na primeira vez com os
# documentos e respostas de ../shared/fixtures e as amostras do projeto); entradas que
# derrubam o alvo ficam em PASTA_DO_BUILD/fuzz/achados/ALVO.
set -euo pipefail
[ $# -ge 3 ] || { echo "uso: $0 PASTA_DO_BUILD ALVO SEGUNDOS [opções]" >&2; exit 64; }
build=$(realpath "$1"); alvo=$2; segundos=$3; shift 3
fuzz=$(cd "$(dirname "$0")" && pwd)
programa="$build/fuzz/fuzz_$alvo"
[ -x "$programa" ] || { echo "sem $programa: configure com -DMDFE_FUZZ=ON e compile" >&2; exit 2; }
corpus="$build/fuzz/corpus/$alvo"
achados="$build/fuzz/achados/$alvo"
mkdir -p "$achados"
[ -d "$corpus" ] || "$fuzz/semear.sh" "$alvo" "$corpus"
exec "$programa" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -dict="$fuzz/xml.dict" -artifact_prefix="$achados/" -print_final_stats=1 "$@" "$corpus"
