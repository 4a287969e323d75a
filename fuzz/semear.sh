#!/bin/bash
# Sementes de um alvo: fuzz/semear.sh ALVO PASTA
# Usa os documentos e respostas reais de ../shared/fixtures (ou de $MDFE_SHARED_DIR) e
# as amostras do projeto; não copia nada disso para o repositório.
set -euo pipefail
alvo=$1; pasta=$2
raiz=$(cd "$(dirname "$0")/.." && pwd)
shared=${MDFE_SHARED_DIR:-$raiz/../shared}
amostras="$shared/fixtures/samples"; respostas="$shared/fixtures/responses"
mkdir -p "$pasta"
# Cada semente com o nome do seu SHA-1, como o libFuzzer nomeia o corpus.
semente() {
    local t; t=$(mktemp "$pasta/.semente.XXXXXX")
    cat > "$t"
    mv "$t" "$pasta/$(sha1sum < "$t" | cut -c1-40)"
}
arquivos() { for f in "$@"; do [ -f "$f" ] && semente < "$f"; done; return 0; }

case "$alvo" in
leitor)
    for f in "$amostras"/*.xml "$respostas"/*.xml; do
        [ -f "$f" ] || continue
        for tags in "MDFe infMDFe ide" "mdfeProc protMDFe infProt" "infMDFe infModal rodo veicTracao condutor" \
                    "retEventoMDFe infEvento" "infDoc infMunDescarga infCTe"; do
            { echo "$tags"; cat "$f"; } | semente
        done
    done ;;
manifesto)
    arquivos "$amostras"/*MDFe*.xml "$amostras"/*mdfeProc*.xml "$raiz"/tests/cli/amostras/*.xml ;;
retornos)
    for f in "$respostas"/*body*.xml; do
        case "$f" in *retConsReci*) b=2 ;; *) b=5 ;; esac
        { printf "\\x0$b"; cat "$f"; } | semente
    done
    printf '\x00<retConsStatServMDFe versao="3.00"><tpAmb>2</tpAmb><verAplic>SIM</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>41</cUF><dhRecbto>2025-01-02T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServMDFe>' | semente
    printf '\x01<retEnviMDFe versao="3.00"><tpAmb>2</tpAmb><cUF>41</cUF><verAplic>SIM</verAplic><cStat>103</cStat><xMotivo>Lote recebido</xMotivo><infRec><nRec>411000000000001</nRec><dhRecbto>2025-01-02T10:00:00-03:00</dhRecbto><tMed>1</tMed></infRec></retEnviMDFe>' | semente
    printf '\x03<retConsSitMDFe versao="3.00"><tpAmb>2</tpAmb><verAplic>SIM</verAplic><cStat>100</cStat><xMotivo>Autorizado</xMotivo><cUF>41</cUF><protMDFe versao="3.00"><infProt><tpAmb>2</tpAmb><chMDFe>41190876676436000167580010000500001000437558</chMDFe><dhRecbto>2025-01-02T10:00:00-03:00</dhRecbto><nProt>941000000000001</nProt><cStat>100</cStat></infProt></protMDFe></retConsSitMDFe>' | semente
    printf '\x04<retConsMDFeNaoEnc versao="3.00"><tpAmb>2</tpAmb><verAplic>SIM</verAplic><cStat>111</cStat><xMotivo>Consulta</xMotivo><cUF>41</cUF><infMDFe><chMDFe>41190876676436000167580010000500001000437558</chMDFe><nProt>941000000000001</nProt></infMDFe></retConsMDFeNaoEnc>' | semente
    ;;
evento)
    arquivos "$amostras"/*evento*.xml "$respostas"/*body_retEvento*.xml
    printf '[EVENTO]\nidLote=1\n[EVENTO001]\nchMDFe=41190876676436000167580010000500001000437558\ncOrgao=41\nCNPJCPF=76676436000167\ndhEvento=02/01/2025 10:00:00\ntpEvento=110112\nnSeqEvento=1\nnProt=941000000000001\ndtEnc=02/01/2025\ncUF=41\ncMun=4106902\n' | semente ;;
inimanifesto)
    arquivos "$raiz"/docs/exemplo-manifesto.ini ;;
inimotor)
    printf '[DFe]\nUF=PR\nArquivoPFX=/tmp/x.pfx\nSSLLib=1\nTimeout=5000\n[MDFe]\nAmbiente=1\nTentativas=5\nIntervaloTentativas=1000\nPathSalvar=/tmp\n[WebService]\nVisualizar=0\n' | semente ;;
linkdados)
    printf '[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=LumoPostgreSQL;Data Source=127.0.0.1:5432;Initial Catalog=mdfe;User ID=mdfe;Password="a;b"\r\n' | semente
    printf '\xff\xfe[\x00o\x00l\x00e\x00d\x00b\x00]\x00\r\x00\n\x00P\x00r\x00o\x00v\x00i\x00d\x00e\x00r\x00=\x00L\x00u\x00m\x00o\x00S\x00Q\x00L\x00i\x00t\x00e\x00;\x00D\x00a\x00t\x00a\x00 \x00S\x00o\x00u\x00r\x00c\x00e\x00=\x00x\x00\r\x00\n\x00' | semente ;;
respostasoap)
    arquivos "$respostas"/*soap*.xml ;;
canonico)
    for f in "$amostras"/*.xml "$respostas"/*.xml; do
        [ -f "$f" ] || continue
        for nome in infMDFe infEvento infProt SignedInfo Body ide; do { echo "$nome"; cat "$f"; } | semente; done
    done ;;
*)
    echo "alvo desconhecido: $alvo" >&2; exit 64 ;;
esac
n=$(find "$pasta" -type f | wc -l)
[ "$n" -gt 0 ] || { echo "nenhuma semente para $alvo (faltam as amostras em $shared/fixtures?)" >&2; exit 2; }
echo "$alvo: $n sementes em $pasta"
