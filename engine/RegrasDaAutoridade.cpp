#include "engine/RegrasDaAutoridade.h"

#include <algorithm>
#include <cstdio>

#include "core/Documentos.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Codigos.h"
#include "document/Fuso.h"

namespace lumo {

namespace {

using TDetalhes = std::vector<std::string>;

TDetalhes Se(bool violada) {
    return violada ? TDetalhes{""} : TDetalhes{};
}

std::string Digitos(long long valor, std::size_t largura) {
    return PreencherEsquerda(std::to_string(valor), largura);
}

// Os 43 primeiros dígitos que a chave deveria ter, montados dos campos do documento.
std::string ChaveDosCampos(const TMDFe& m) {
    const auto& ide = m.Ide;
    const auto data = ide.dhEmi.Decodificar();
    return Digitos(ide.cUF, 2) + Digitos(data.ano % 100, 2) + Digitos(data.mes, 2) +
           PreencherEsquerda(SemMascara(Aparar(m.emit.CNPJCPF)), 14) + ide.modelo + Digitos(ide.serie, 3) +
           Digitos(ide.nMDF, 9) + ParaCodigo(ide.tpEmis) + Digitos(ide.cMDF, 8);
}

bool ChaveConfere(const TMDFe& m) {
    const std::string& id = m.infMDFe.Id;
    return id.size() >= 47 && id.compare(4, 43, ChaveDosCampos(m)) == 0;
}

// O leiaute do documento lido; o de um documento montado agora é o da configuração.
bool Leiaute300(const TMDFe& m, const TContextoDasRegras& c) {
    if (m.infMDFe.versao > 0) return m.infMDFe.versao >= 3;
    return !c.conf || c.conf->Geral().VersaoDF == TVersaoMDFe::ve300;
}

bool Rodoviario300(const TMDFe& m, const TContextoDasRegras& c) {
    return m.Ide.modal == TModalMDFe::moRodoviario && Leiaute300(m, c);
}

// Prestador de serviço de transporte (tpEmit 1), CT-e globalizado (3) ou carga própria com
// o tipo de transportador informado (2 com tpTransp).
bool PrestaTransporte(const TMDFe& m) {
    return m.Ide.tpEmit != TTpEmitenteMDFe::teTranspCargaPropria || m.Ide.tpTransp != TTransportadorMDFe::ttNenhum;
}

int DocumentosEletronicos(const TMDFe& m) {
    int total = 0;
    for (const auto& mun : m.infDoc.infMunDescarga)
        total += mun.infCTe.Count() + mun.infNFe.Count() + mun.infMDFeTransp.Count();
    return total;
}

// Um só DF-e transportado: carga lotação.
bool CargaLotacao(const TMDFe& m, const TContextoDasRegras& c) {
    return Rodoviario300(m, c) && PrestaTransporte(m) && DocumentosEletronicos(m) == 1;
}

bool ProprietarioTAC(const Tprop& p) {
    return !p.RNTRC.empty() && p.tpProp != TzrtProp::tpOutros;
}

// O RNTRC do emitente que se declara TAC, ou o de um proprietário TAC (agregado ou
// independente) de um dos veículos: quem só a ANTT conhece de fato, o documento declara.
bool TemRNTRCDeTAC(const TMDFe& m, const TContextoDasRegras& c) {
    if (!Rodoviario300(m, c)) return false;
    const auto& rodo = m.rodo;
    if (m.Ide.tpTransp == TTransportadorMDFe::ttTAC && !rodo.infANTT.RNTRC.empty()) return true;
    return ProprietarioTAC(rodo.veicTracao.prop) || std::any_of(rodo.veicReboque.begin(), rodo.veicReboque.end(),
                                                                [](const auto& r) { return ProprietarioTAC(r.prop); });
}

bool TemBanco(const TinfPagCollectionItem& pag) {
    const auto& b = pag.infBanc;
    return !b.PIX.empty() || !b.CNPJIPEF.empty() || !b.codBanco.empty();
}

bool TemCIOT(const TMDFe& m) {
    const auto& ciots = m.rodo.infANTT.infCIOT;
    return std::any_of(ciots.begin(), ciots.end(), [](const auto& c) { return !c.CIOT.empty(); });
}

// Carga própria por rodovia não informa o tipo de transportador quando o veículo de tração
// é do próprio emitente.
bool TransportadorIndevido(const TMDFe& m, const TContextoDasRegras& c) {
    const auto& ide = m.Ide;
    const std::string& dono = m.rodo.veicTracao.prop.CNPJCPF;
    return Leiaute300(m, c) && ide.tpTransp != TTransportadorMDFe::ttNenhum &&
           ide.tpEmit == TTpEmitenteMDFe::teTranspCargaPropria && ide.modal == TModalMDFe::moRodoviario &&
           (dono.empty() || dono == m.emit.CNPJCPF);
}

// ---- documentos vinculados ------------------------------------------------------------

enum class TVinculado { CTe, NFe, MDFe };

struct TTipoVinculado {
    int modelo;
    const char* campo;  // como aparece no motivo
};

constexpr TTipoVinculado Tipo(TVinculado v) {
    switch (v) {
        case TVinculado::CTe:
            return {57, "chCTe"};
        case TVinculado::NFe:
            return {55, "chNFe"};
        case TVinculado::MDFe:
            return {58, "chMDFe"};
    }
    return {0, ""};
}

template <TVinculado V>
std::vector<std::string> ChavesVinculadas(const TMDFe& m) {
    std::vector<std::string> chaves;
    for (const auto& mun : m.infDoc.infMunDescarga) {
        if constexpr (V == TVinculado::CTe)
            for (const auto& d : mun.infCTe) chaves.push_back(LimparChave(d.chCTe));
        else if constexpr (V == TVinculado::NFe)
            for (const auto& d : mun.infNFe) chaves.push_back(LimparChave(d.chNFe));
        else
            for (const auto& d : mun.infMDFeTransp) chaves.push_back(LimparChave(d.chMDFe));
    }
    return chaves;
}

template <TVinculado V>
TDetalhes ChavesInvalidas(const TMDFe& m, const TContextoDasRegras&) {
    TDetalhes detalhes;
    for (const auto& chave : ChavesVinculadas<V>(m))
        if (const std::string motivo = MotivoChaveInvalida(chave, Tipo(V).modelo); !motivo.empty())
            detalhes.push_back(std::string(" [") + Tipo(V).campo + ": " + chave + " Motivo: " + motivo + "]");
    return detalhes;
}

// Ano/mês da chave mais de seis meses antes do ano/mês da recepção. Uma chave inválida não é
// conferida pela data: ela já é recusada pelo defeito.
template <TVinculado V>
TDetalhes ChavesAntigas(const TMDFe& m, const TContextoDasRegras& c) {
    const auto hoje = c.referencia.Decodificar();
    TDetalhes detalhes;
    for (const auto& chave : ChavesVinculadas<V>(m)) {
        if (!MotivoChaveInvalida(chave, Tipo(V).modelo).empty()) continue;
        const int meses =
            (hoje.ano * 12 + hoje.mes) - ((2000 + ExtrairAnoChaveAcesso(chave)) * 12 + ExtrairMesChaveAcesso(chave));
        if (meses > 6) detalhes.push_back(std::string(" [") + Tipo(V).campo + ": " + chave + "]");
    }
    return detalhes;
}

// Em contingência, a autorização tem de vir em até 168 horas da emissão; a recepção é a hora
// de Brasília.
TDetalhes ContingenciaForaDoPrazo(const TMDFe& m, const TContextoDasRegras& c) {
    if (m.Ide.tpEmis == TkmrTipoEmissao::teNormal || m.Ide.dhEmi.Vazia()) return {};
    const std::time_t emissao = InstanteUtc(m.Ide.dhEmi, FusoDaUF(m.emit.enderEmit.UF, m.Ide.dhEmi));
    const std::time_t recepcao = InstanteUtc(c.referencia, "-03:00");
    return Se(recepcao - emissao > std::time_t{168} * 3600);
}

constexpr TDataDeVigencia kNT2024001{2024, 4, 8};
constexpr TDataDeVigencia kNT2025001Homologacao{2025, 7, 1};
constexpr TDataDeVigencia kNT2025001Producao{2025, 10, 6};
constexpr TDataDeVigencia kNT2026001{2026, 11, 23};

using enum TAlcanceDaRegra;

const std::vector<TRegraDaAutoridade> kRegras = {
    {897,
     "Rejeição: Código numérico em formato inválido ",
     "Código numérico (cMDF): gere o manifesto de novo",
     "`cMDF` igual ao número ou numa das sequências proibidas (00000000, 11111111 … 99999999, 12345678, "
     "23456789 …)",
     "MOC 3.00a, regras de validação do `cMDF`",
     {},
     {},
     Documento,
     [](const TMDFe& m, const TContextoDasRegras&) { return Se(!CodigoNumericoValido(m.Ide.cMDF, m.Ide.nMDF)); }},
    {228,
     "Rejeição: Data de Emissão muito atrasada",
     "Contingência: o prazo de 168 horas passou; procure a SEFAZ",
     "`tpEmis` 2 (contingência) recebido mais de 168 horas depois do `dhEmi`",
     "MOC 3.00a, contingência off-line (prazo de 168 horas); o código é o da família DF-e para emissão atrasada: o "
     "texto da regra do MDF-e não está no material guardado",
     {},
     {},
     Documento,
     ContingenciaForaDoPrazo},
    {252,
     "Rejeição: Tipo do ambiente do MDF-e difere do ambiente do Web Service",
     "Configurações: ambiente (produção ou homologação)",
     "`tpAmb` diferente do ambiente configurado",
     "MOC 3.00a",
     {},
     {},
     Configuracao,
     [](const TMDFe& m, const TContextoDasRegras& c) { return Se(c.conf->WebServices().Ambiente != m.Ide.tpAmb); }},
    {226,
     "Rejeição: Código da UF do Emitente diverge da UF autorizadora",
     "Configurações: código do município e UF do emitente",
     "os dois primeiros dígitos do município do emitente não são os da UF configurada",
     "MOC 3.00a",
     {},
     {},
     Configuracao,
     [](const TMDFe& m, const TContextoDasRegras& c) {
         return Se(std::to_string(m.emit.enderEmit.cMun).substr(0, 2) !=
                   std::to_string(c.conf->WebServices().UFCodigo()));
     }},
    {247,
     "Rejeição: Sigla da UF do Emitente difere da UF do Web Service",
     "Configurações: UF do emitente",
     "`enderEmit/UF` diferente da UF configurada",
     "MOC 3.00a",
     {},
     {},
     Configuracao,
     [](const TMDFe& m, const TContextoDasRegras& c) { return Se(m.emit.enderEmit.UF != c.conf->WebServices().UF()); }},
    {227,
     "Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos correspondentes",
     "Chave de acesso (Id): gere o manifesto de novo",
     "o `Id` não é montado dos campos (UF, AAMM, CNPJ/CPF, modelo, série, número, tpEmis, cMDF)",
     "MOC 3.00a",
     {},
     {},
     Documento,
     [](const TMDFe& m, const TContextoDasRegras&) { return Se(!ChaveConfere(m)); }},
    {666,
     "Rejeição: Ano da chave de acesso é inferior a 2012",
     "Chave de acesso (Id): data de emissão",
     "ano da chave menor que 12",
     "MOC 3.00a",
     {},
     {},
     Documento,
     [](const TMDFe& m, const TContextoDasRegras&) {
         const std::string& id = m.infMDFe.Id;
         return Se((id.size() > 6 ? id.substr(6, 2) : std::string()) < "12");
     }},
    {458,
     "Rejeição: Tipo de transportador (tpTransp) não deve ser preenchido",
     "Tipo de transportador (tpTransp)",
     "carga própria, rodoviário, veículo do próprio emitente e `tpTransp` informado",
     "MOC 3.00a",
     {},
     {},
     Documento,
     [](const TMDFe& m, const TContextoDasRegras& c) { return Se(TransportadorIndevido(m, c)); }},
    {601,
     "Rejeição: Chave de acesso de CT-e informada inválida",
     "CT-e vinculado: chave",
     "chave de CT-e vinculado inválida; o detalhe é ` [chCTe: chave Motivo: motivo]`",
     "MOC 3.00a, regra unificada de chaves",
     {},
     {},
     Documento,
     ChavesInvalidas<TVinculado::CTe>},
    {604,
     "Rejeição: Chave de acesso da NF-e informada inválida",
     "NF-e vinculada: chave",
     "chave de NF-e vinculada inválida; o detalhe é ` [chNFe: chave Motivo: motivo]`",
     "MOC 3.00a, regra unificada de chaves",
     {},
     {},
     Documento,
     ChavesInvalidas<TVinculado::NFe>},
    {649,
     "Rejeição: Chave de acesso de MDF-e informada inválida",
     "MDF-e vinculado: chave",
     "chave de MDF-e vinculado (aquaviário) inválida; o detalhe é ` [chMDFe: chave Motivo: motivo]`",
     "MOC 3.00a, regra unificada de chaves",
     {},
     {},
     Documento,
     ChavesInvalidas<TVinculado::MDFe>},
    {518, "Rejeição: Chave de acesso do CTe muito antiga", "CT-e vinculado: um CT-e dos últimos seis meses",
     "ano/mês da chave de um CT-e vinculado mais de seis meses antes do ano/mês da recepção; o detalhe é "
     "` [chCTe: chave]`",
     "NT 2024.001 v1.02, regra F30a (produção em 08/04/2024; a data de homologação não foi confirmada e é a mesma)",
     kNT2024001, kNT2024001, Documento, ChavesAntigas<TVinculado::CTe>},
    {519, "Rejeição: Chave de acesso da NFe informada muito antiga", "NF-e vinculada: uma NF-e dos últimos seis meses",
     "o mesmo para NF-e; o detalhe é ` [chNFe: chave]`", "NT 2024.001 v1.02, regra F37a", kNT2024001, kNT2024001,
     Documento, ChavesAntigas<TVinculado::NFe>},
    {520, "Rejeição: Chave de acesso de MDFe informada muito antiga",
     "MDF-e vinculado: um MDF-e dos últimos seis meses", "o mesmo para MDF-e vinculado; o detalhe é ` [chMDFe: chave]`",
     "NT 2024.001 v1.02, regra F45a", kNT2024001, kNT2024001, Documento, ChavesAntigas<TVinculado::MDFe>},
    {301, "Rejeição: O NCM do produto predominante da carga lotação deve ser informado.",
     "Produto predominante: NCM (prodPred/NCM)",
     "carga lotação (rodoviário; `tpEmit` 1 ou 3, ou 2 com `tpTransp`; um só DF-e no `infDoc`) sem o NCM do produto "
     "predominante",
     "NT 2025.001 v1.03, regra F55a", kNT2025001Homologacao, kNT2025001Producao, Documento,
     [](const TMDFe& m, const TContextoDasRegras& c) { return Se(CargaLotacao(m, c) && m.prodPred.NCM.empty()); }},
    {302, "Rejeição: As informações de pagamento devem ser informadas para carga lotação.", "Pagamentos (infPag)",
     "carga lotação sem `infPag`", "NT 2025.001 v1.03, regra F55b", kNT2025001Homologacao, kNT2025001Producao,
     Documento,
     [](const TMDFe& m, const TContextoDasRegras& c) {
         return Se(CargaLotacao(m, c) && m.rodo.infANTT.infPag.Count() == 0);
     }},
    {303, "Rejeição: Dados Bancários e de pagamento devem ser informados para TAC e equiparado a TAC.",
     "Pagamentos: banco e agência, CNPJ da IPEF ou chave PIX (infPag/infBanc)",
     "rodoviário com RNTRC de TAC (emitente com `tpTransp` 2 e RNTRC, ou proprietário de veículo TAC agregado ou "
     "independente com RNTRC) sem `infPag`, ou com um `infPag` sem banco, IPEF nem PIX",
     "NT 2025.001 v1.03, regra F113a", kNT2025001Homologacao, kNT2025001Producao, Documento,
     [](const TMDFe& m, const TContextoDasRegras& c) {
         const auto& pagamentos = m.rodo.infANTT.infPag;
         return Se(TemRNTRCDeTAC(m, c) &&
                   (pagamentos.Count() == 0 ||
                    std::any_of(pagamentos.begin(), pagamentos.end(), [](const auto& p) { return !TemBanco(p); })));
     }},
    {304, "Rejeição: CIOT deve ser informado para TAC e equiparado a TAC.", "CIOT (infCIOT)",
     "a mesma condição de 303, sem um `infCIOT` com o número do CIOT", "NT 2025.001 v1.03, regra F113b",
     kNT2025001Homologacao, kNT2025001Producao, Documento,
     [](const TMDFe& m, const TContextoDasRegras& c) { return Se(TemRNTRCDeTAC(m, c) && !TemCIOT(m)); }},
    {684, "Rejeição: CIOT deverá ser informado", "CIOT (infCIOT)",
     "rodoviário com `tpEmit` 1 ou 3 (ou 2 com `tpTransp`) sem um `infCIOT` com o número do CIOT",
     "NT 2026.001, como divulgada (produção em 23/11/2026; o texto da nota não pôde ser lido e a data de homologação "
     "não foi confirmada: é a mesma); corrija esta linha quando a nota for lida",
     kNT2026001, kNT2026001, Documento,
     [](const TMDFe& m, const TContextoDasRegras& c) {
         return Se(Rodoviario300(m, c) && PrestaTransporte(m) && !TemCIOT(m));
     }},
};

std::string Data(const std::optional<TDataDeVigencia>& data) {
    if (!data) return "sempre";
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", data->dia, data->mes, data->ano);
    return texto;
}

}  // namespace

const std::vector<TRegraDaAutoridade>& RegrasDaAutoridade() {
    return kRegras;
}

bool EmVigor(const TRegraDaAutoridade& regra, TkmrTipoAmbiente ambiente, const TDataHora& referencia) {
    const auto& inicio = ambiente == TkmrTipoAmbiente::taProducao ? regra.producao : regra.homologacao;
    return !inicio || TDataHora::Criar(inicio->ano, inicio->mes, inicio->dia) <= referencia;
}

std::vector<TViolacao> ConferirRegrasDaAutoridade(const TMDFe& mdfe, const TContextoDasRegras& contexto) {
    std::vector<TViolacao> violacoes;
    for (const auto& regra : kRegras) {
        if (regra.alcance == TAlcanceDaRegra::Configuracao && !contexto.conf) continue;
        if (!EmVigor(regra, mdfe.Ide.tpAmb, contexto.referencia)) continue;
        for (const auto& detalhe : regra.conferir(mdfe, contexto))
            violacoes.push_back({regra.cStat, regra.xMotivo + detalhe, regra.campo});
    }
    return violacoes;
}

std::string TabelaDasRegrasEmMarkdown() {
    std::string tabela =
        "| Código | Texto | Preencher | Quando | Homologação | Produção | Simulador | Fonte |\n"
        "|---|---|---|---|---|---|---|---|\n";
    for (const auto& r : kRegras)
        tabela += "| " + std::to_string(r.cStat) + " | " + Aparar(r.xMotivo) + " | " + r.campo + " | " + r.quando +
                  " | " + Data(r.homologacao) + " | " + Data(r.producao) + " | " +
                  (r.alcance == TAlcanceDaRegra::Documento ? "sim" : "não") + " | " + r.fonte + " |\n";
    return tabela;
}

}  // namespace lumo
