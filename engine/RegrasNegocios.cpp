#include "engine/RegrasNegocios.h"

#include "core/Documentos.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Codigos.h"

namespace lumo {

namespace {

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

// Transporte de carga própria por rodovia não informa o tipo de transportador quando o
// veículo de tração é do próprio emitente.
bool TransportadorIndevido(const TMDFe& m, const TConfiguracoesMDFe& conf) {
    const auto& ide = m.Ide;
    const std::string& dono = m.rodo.veicTracao.prop.CNPJCPF;
    return conf.Geral().VersaoDF == TVersaoMDFe::ve300 && ide.tpTransp != TTransportadorMDFe::ttNenhum &&
           ide.tpEmit == TTpEmitenteMDFe::teTranspCargaPropria && ide.modal == TModalMDFe::moRodoviario &&
           (dono.empty() || dono == m.emit.CNPJCPF);
}

struct TTipoVinculado {
    int modelo;
    const char* campo;  // como aparece no motivo
    int cStatInvalida;
    const char* invalida;
    int cStatAntiga;
    const char* antiga;
};

// MOC 3.00a (chaves, regras unificadas) e NT 2024.001 (F30a, F37a, F45a).
constexpr TTipoVinculado kCTe{57,  "chCTe",
                              601, "Rejeição: Chave de acesso de CT-e informada inválida",
                              518, "Rejeição: Chave de acesso do CTe muito antiga"};
constexpr TTipoVinculado kNFe{55,  "chNFe",
                              604, "Rejeição: Chave de acesso da NF-e informada inválida",
                              519, "Rejeição: Chave de acesso da NFe informada muito antiga"};
constexpr TTipoVinculado kMDFe{58,  "chMDFe",
                               649, "Rejeição: Chave de acesso de MDF-e informada inválida",
                               520, "Rejeição: Chave de acesso de MDFe informada muito antiga"};

// Ano/mês da chave mais de seis meses antes do ano/mês da emissão.
bool MuitoAntiga(std::string_view chave, const TDataHora& emissao) {
    const auto data = emissao.Decodificar();
    const int meses =
        (data.ano * 12 + data.mes) - ((2000 + ExtrairAnoChaveAcesso(chave)) * 12 + ExtrairMesChaveAcesso(chave));
    return meses > 6;
}

void ConferirVinculado(const TTipoVinculado& tipo, const std::string& chave, const TDataHora& emissao,
                       std::vector<TViolacao>& violacoes) {
    const std::string limpa = LimparChave(chave);
    if (const std::string motivo = MotivoChaveInvalida(limpa, tipo.modelo); !motivo.empty())
        violacoes.push_back({tipo.cStatInvalida, std::string(tipo.invalida) + " [" + tipo.campo + ": " + limpa +
                                                     " Motivo: " + motivo + "]"});
    else if (MuitoAntiga(limpa, emissao))
        violacoes.push_back({tipo.cStatAntiga, std::string(tipo.antiga) + " [" + tipo.campo + ": " + limpa + "]"});
}

// Totais que não batem com as listas e manifesto sem descarregamento: a autoridade recusa
// (pelo schema ou pela contagem), mas o aviso daqui diz o quê.
std::vector<std::string> ConferenciasLocais(const TMDFe& m) {
    int cte = 0, ct = 0, nfe = 0, nf = 0, mdfe = 0;
    for (const auto& mun : m.infDoc.infMunDescarga) {
        cte += mun.infCTe.Count();
        ct += mun.infCT.Count();
        nfe += mun.infNFe.Count();
        nf += mun.infNF.Count();
        mdfe += mun.infMDFeTransp.Count();
    }
    std::vector<std::string> avisos;
    if (m.infDoc.infMunDescarga.Count() == 0) avisos.emplace_back("Nenhum município de descarregamento informado");
    const std::pair<const char*, std::pair<int, int>> totais[] = {{"qCTe", {m.tot.qCTe, cte}},
                                                                  {"qCT", {m.tot.qCT, ct}},
                                                                  {"qNFe", {m.tot.qNFe, nfe}},
                                                                  {"qNF", {m.tot.qNF, nf}},
                                                                  {"qMDFe", {m.tot.qMDFe, mdfe}}};
    for (const auto& [campo, valores] : totais)
        if (valores.first != valores.second)
            avisos.push_back(std::string("Total ") + campo + " (" + std::to_string(valores.first) +
                             ") difere da quantidade de documentos relacionados (" + std::to_string(valores.second) +
                             ")");
    return avisos;
}

}  // namespace

std::vector<TViolacao> RegrasDosDocumentosVinculados(const TMDFe& m) {
    std::vector<TViolacao> violacoes;
    for (const auto& mun : m.infDoc.infMunDescarga) {
        for (const auto& d : mun.infCTe) ConferirVinculado(kCTe, d.chCTe, m.Ide.dhEmi, violacoes);
        for (const auto& d : mun.infNFe) ConferirVinculado(kNFe, d.chNFe, m.Ide.dhEmi, violacoes);
        for (const auto& d : mun.infMDFeTransp) ConferirVinculado(kMDFe, d.chMDFe, m.Ide.dhEmi, violacoes);
    }
    return violacoes;
}

bool ValidarRegrasdeNegocios(const TMDFe& m, const TConfiguracoesMDFe& conf, std::string& relatorio) {
    const auto& ws = conf.WebServices();
    const std::string id = m.infMDFe.Id;
    const std::string anoDaChave = id.size() > 6 ? id.substr(6, 2) : std::string();
    const struct {
        bool violada;
        const char* mensagem;
    } regras[] = {
        {!CodigoNumericoValido(m.Ide.cMDF, m.Ide.nMDF), "897-Rejeição: Código numérico em formato inválido "},
        {ws.Ambiente != m.Ide.tpAmb, "252-Rejeição: Tipo do ambiente do MDF-e difere do ambiente do Web Service"},
        {std::to_string(m.emit.enderEmit.cMun).substr(0, 2) != std::to_string(ws.UFCodigo()),
         "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"},
        {m.emit.enderEmit.UF != ws.UF(), "247-Rejeição: Sigla da UF do Emitente difere da UF do Web Service"},
        {!ChaveConfere(m),
         "227-Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos correspondentes"},
        {anoDaChave < "12", "666-Rejeição: Ano da chave de acesso é inferior a 2012"},
        {TransportadorIndevido(m, conf), "458-Rejeição: Tipo de transportador (tpTransp) não deve ser preenchido"},
    };
    std::string erros;
    for (const auto& regra : regras)
        if (regra.violada) erros += std::string(regra.mensagem) + "\r\n";
    for (const auto& v : RegrasDosDocumentosVinculados(m)) erros += std::to_string(v.cStat) + "-" + v.xMotivo + "\r\n";
    for (const auto& aviso : ConferenciasLocais(m)) erros += "Conferência local: " + aviso + "\r\n";
    relatorio = erros.empty()
                    ? std::string()
                    : "Erro(s) nas Regras de negócios do Manifesto: " + std::to_string(m.Ide.nMDF) + "\r\n" + erros;
    return erros.empty();
}

}  // namespace lumo
