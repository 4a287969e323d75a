#!/usr/bin/env bash
# Confere a formatação (.clang-format) dos arquivos C++ que uma mudança toca:
#   scripts/verificar-formato.sh BASE   os alterados desde BASE (um commit, um ramo)
#   scripts/verificar-formato.sh        todos (a árvore inteira está formatada)
# Corrigir: clang-format -i ARQUIVO...
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    mapfile -t arquivos < <(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
    mapfile -t arquivos < <(git ls-files '*.cpp' '*.h')
fi
[ ${#arquivos[@]} -eq 0 ] && exit 0
clang-format --dry-run --Werror "${arquivos[@]}"
echo "formatação conferida: ${#arquivos[@]} arquivos"
