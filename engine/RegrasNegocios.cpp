#include "engine/RegrasNegocios.h"

namespace lumo {

namespace {

// Totais que não batem com as listas e manifesto sem descarregamento: a autoridade recusa
// (pelo schema ou pela contagem), mas o aviso daqui diz o quê.
std::vector<TViolacao> ConferenciasLocais(const TMDFe& m) {
    int cte = 0, ct = 0, nfe = 0, nf = 0, mdfe = 0;
    for (const auto& mun : m.infDoc.infMunDescarga) {
        cte += mun.infCTe.Count();
        ct += mun.infCT.Count();
        nfe += mun.infNFe.Count();
        nf += mun.infNF.Count();
        mdfe += mun.infMDFeTransp.Count();
    }
    std::vector<TViolacao> avisos;
    if (m.infDoc.infMunDescarga.Count() == 0)
        avisos.push_back({0, "Nenhum município de descarregamento informado", "Municípios de descarregamento"});
    const std::pair<const char*, std::pair<int, int>> totais[] = {{"qCTe", {m.tot.qCTe, cte}},
                                                                  {"qCT", {m.tot.qCT, ct}},
                                                                  {"qNFe", {m.tot.qNFe, nfe}},
                                                                  {"qNF", {m.tot.qNF, nf}},
                                                                  {"qMDFe", {m.tot.qMDFe, mdfe}}};
    for (const auto& [campo, valores] : totais)
        if (valores.first != valores.second)
            avisos.push_back({0,
                              std::string("Total ") + campo + " (" + std::to_string(valores.first) +
                                  ") difere da quantidade de documentos relacionados (" +
                                  std::to_string(valores.second) + ")",
                              std::string("Totais: ") + campo});
    return avisos;
}

}  // namespace

std::vector<TViolacao> ConferirAntesDoEnvio(const TMDFe& m, const TConfiguracoesMDFe& conf,
                                            const TDataHora& referencia) {
    auto violacoes = ConferirRegrasDaAutoridade(m, {&conf, referencia});
    for (auto& aviso : ConferenciasLocais(m)) violacoes.push_back(std::move(aviso));
    return violacoes;
}

bool ValidarRegrasdeNegocios(const TMDFe& m, const TConfiguracoesMDFe& conf, const TDataHora& referencia,
                             std::string& relatorio) {
    std::string erros;
    for (const auto& v : ConferirAntesDoEnvio(m, conf, referencia))
        erros += (v.cStat ? std::to_string(v.cStat) + "-" : std::string("Conferência local: ")) + v.xMotivo + "\r\n";
    relatorio = erros.empty()
                    ? std::string()
                    : "Erro(s) nas Regras de negócios do Manifesto: " + std::to_string(m.Ide.nMDF) + "\r\n" + erros;
    return erros.empty();
}

}  // namespace lumo
