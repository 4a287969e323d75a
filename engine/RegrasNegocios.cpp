#include "engine/RegrasNegocios.h"

#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Codigos.h"

namespace lumo {

namespace {

std::string Digitos(long long valor, std::size_t largura) { return PreencherEsquerda(std::to_string(valor), largura); }

// Os 43 primeiros dígitos que a chave deveria ter, montados dos campos do documento.
std::string ChaveDosCampos(const TMDFe& m) {
    const auto& ide = m.Ide;
    const auto data = ide.dhEmi.Decodificar();
    return Digitos(ide.cUF, 2) + Digitos(data.ano % 100, 2) + Digitos(data.mes, 2) +
           PreencherEsquerda(SomenteNumeros(m.emit.CNPJCPF), 14) + ide.modelo + Digitos(ide.serie, 3) +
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

}  // namespace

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
    relatorio = erros.empty() ? std::string()
                              : "Erro(s) nas Regras de negócios do Manifesto: " + std::to_string(m.Ide.nMDF) + "\r\n" + erros;
    return erros.empty();
}

}  // namespace lumo
