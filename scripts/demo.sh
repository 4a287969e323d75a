#!/usr/bin/env bash
# Primeira volta completa, sem tocar na autoridade real: faz um certificado de teste
# descartável, sobe o simulador local da autoridade, gera, assina, valida e emite o
# manifesto de docs/exemplo-manifesto.ini, encerra-o e escreve o seu DAMDFE em PDF.
# Usa os programas compilados em build/ (ou na pasta de compilação MDFE_DEMO_COMPILACAO) ou,
# sem eles (ou com MDFE_DEMO_INSTALADOS=1), os instalados.
#   bash scripts/demo.sh [PASTA]      (sem PASTA, uma pasta nova em /tmp)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
compilacao=${MDFE_DEMO_COMPILACAO:-$raiz/build}

programa() {  # nome-instalado caminho-na-compilação
  if [ -z "${MDFE_DEMO_INSTALADOS:-}" ] && [ -x "$compilacao/$2" ]; then echo "$compilacao/$2"; else command -v "$1"; fi
}
mdfe=$(programa mdfe cli/mdfe) || { echo "mdfe não encontrado: rode scripts/build.sh" >&2; exit 2; }
sim=$(programa sefaz-sim tools/sefaz-sim/sefaz-sim) || { echo "sefaz-sim não encontrado" >&2; exit 2; }
schemas=$(dirname "$sim")/Schemas
[ -d "$schemas" ] || schemas=$(dirname "$sim")/../share/lumo-mdfe/Schemas

pasta=${1:-$(mktemp -d "${TMPDIR:-/tmp}/lumo-mdfe-demo.XXXXXX")}
mkdir -p "$pasta"
pasta=$(cd "$pasta" && pwd)
cd "$pasta"
passo() { printf '\n== %s\n' "$*"; }

passo "Certificados de teste em $pasta/certificados (senha: demo)"
mkdir -p certificados
(
  cd certificados
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ac.key -out ac.crt -days 30 \
    -subj "/C=BR/O=ICP-Brasil/CN=AC DE DEMONSTRACAO" 2>/dev/null
  emitir() {  # nome subject SAN
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
    printf 'subjectAltName=%s\n' "$3" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA ac.crt -CAkey ac.key -CAcreateserial -days 30 -extfile "$1.ext" \
      -out "$1.crt" 2>/dev/null
  }
  emitir servidor "/CN=localhost" "DNS:localhost,IP:127.0.0.1"
  # O CNPJ do emitente no otherName do ICP-Brasil, como nos certificados A1 de verdade.
  emitir empresa "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:12345678000195" \
    "otherName:2.16.76.1.3.3;OCTETSTRING:12345678000195"
  openssl pkcs12 -export -in empresa.crt -inkey empresa.key -certfile ac.crt -out empresa.pfx -passout pass:demo
)
echo "AC, certificado do simulador e empresa.pfx (CNPJ 12345678000195)"

passo "Simulador local da autoridade ($sim)"
# O simulador julga o exemplo no dia em que ele foi feito: as regras com data e a idade das
# chaves dos CT-e não mudam com o relógio desta máquina.
"$sim" --certificado certificados/servidor.crt --chave certificados/servidor.key \
  --ac-clientes certificados/ac.crt --schemas "$schemas" --duracao 300 --hoje 2026-12-18 > simulador.log 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
porta=
for _ in $(seq 1 50); do
  porta=$(sed -n 's/^porta //p' simulador.log)
  [ -n "$porta" ] && break
  sleep 0.1
done
[ -n "$porta" ] || { cat simulador.log >&2; exit 2; }
echo "ouvindo em https://127.0.0.1:$porta (só nesta máquina)"

{
  echo "[MDFe_PR_H]"
  for servico in MDFeStatusServico MDFeRecepcao MDFeRecepcaoSinc MDFeRetRecepcao MDFeConsultaProtocolo \
                 RecepcaoEvento MDFeConsNaoEnc; do
    echo "${servico}_3.00=https://127.0.0.1:$porta/ws/$servico"
  done
  echo "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode"
} > servicos.ini
cat > motor.ini <<EOF
[DFe]
UF=PR
ArquivoPFX=$pasta/certificados/empresa.pfx
ArquivoCA=$pasta/certificados/ac.crt

[MDFe]
Ambiente=1
IniServicos=$pasta/servicos.ini
PathSalvar=$pasta/trocas
PathMDFe=$pasta/manifestos
PathEvento=$pasta/eventos
EOF
export MDFE_CERT_SENHA=demo
config=(--config "$pasta/motor.ini")
cp "$raiz/docs/exemplo-manifesto.ini" manifesto.ini

passo "mdfe status"
"$mdfe" status "${config[@]}"
passo "mdfe gerar manifesto.ini -o manifesto.xml"
"$mdfe" gerar manifesto.ini -o manifesto.xml "${config[@]}"
passo "mdfe assinar manifesto.xml --pfx empresa.pfx -o manifesto.xml"
"$mdfe" assinar manifesto.xml --pfx certificados/empresa.pfx -o manifesto.xml "${config[@]}"
passo "mdfe validar manifesto.xml"
"$mdfe" validar manifesto.xml "${config[@]}"
passo "mdfe enviar manifesto.xml"
"$mdfe" enviar manifesto.xml "${config[@]}"
passo "mdfe encerrar manifesto.xml --uf SP --municipio 3550308"
"$mdfe" encerrar manifesto.xml --uf SP --municipio 3550308 "${config[@]}"
passo "mdfe pdf manifesto.xml -o pdf"
mkdir -p pdf
"$mdfe" pdf manifesto.xml -o pdf "${config[@]}"

passo "Pronto. Arquivos em $pasta:"
echo "  manifesto.xml   o manifesto processado (mdfeProc, com o protocolo do simulador)"
echo "  manifestos/     o processado guardado pela regra de pastas"
echo "  eventos/        o encerramento processado (procEventoMDFe)"
echo "  pdf/            o DAMDFE"
echo "  trocas/         os pedidos e respostas trocados com o simulador"
