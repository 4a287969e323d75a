#!/usr/bin/env bash
# Refaz as figuras do manual (docs/manual/imagens) com as janelas de verdade do programa,
# numa tela virtual de 1366 × 768 (Xvfb), como um escritório as vê.
#   bash scripts/capturas-do-manual.sh [PASTA-DE-COMPILAÇÃO]   (padrão: build)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
compilacao=${1:-$raiz/build}
testes=$compilacao/tests/app/app_tests
[ -x "$testes" ] || { echo "compile antes: bash scripts/build.sh ($testes não existe)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "instale o xvfb (apt-get install xvfb)" >&2; exit 2; }
destino=$raiz/docs/manual/imagens
mkdir -p "$destino"
MDFE_CAPTURAS=$destino MDFE_TELA=1 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" \
  "$testes" --gtest_filter=Manual.CapturasDasTelas
echo "Figuras em $destino"
