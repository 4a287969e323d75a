#include "engine/detalhe/ConferenciaDoAssinante.h"

#include "core/Documentos.h"
#include "core/Texto.h"

namespace lumo {

namespace {

std::string Data(const TDataHora& d) {
    return d.Formatar("dd/mm/yyyy");
}

// A autoridade aceita o certificado de qualquer estabelecimento da empresa: a raiz do CNPJ
// (oito primeiros caracteres) basta; um CPF é o mesmo CPF.
bool MesmoTitular(const std::string& emitente, const std::string& certificado) {
    const std::string e = SemMascara(Aparar(emitente)), c = SemMascara(Aparar(certificado));
    if (e.empty() || c.empty()) return false;
    if (e.size() == 11 || c.size() == 11) return e == c;
    return e.size() == 14 && c.size() == 14 && e.substr(0, 8) == c.substr(0, 8);
}

void Acrescentar(std::string& texto, const std::string& linha) {
    texto += (texto.empty() ? "" : "\r\n") + linha;
}

}  // namespace

TConferenciaDoAssinante ConferirAssinante(const TAssinante& assinante, const std::string& emitente,
                                          const TDataHora& emissao) {
    const TDadosCertificado& c = assinante.Certificado;
    TConferenciaDoAssinante r;
    Acrescentar(r.Relatorio, "Assinado por " + c.RazaoSocial + " (CNPJ/CPF " + c.CNPJ + "), certificado de " +
                                 c.Certificadora + " válido de " + Data(c.DataInicioValidade) + " a " +
                                 Data(c.DataVenc) + ".");
    if (!MesmoTitular(emitente, c.CNPJ))
        Acrescentar(r.Problemas, "O certificado é do CNPJ/CPF " + c.CNPJ + ", não do emitente " + emitente + ".");
    const std::string naEmissao = "O certificado não valia na emissão (" + emissao.Formatar("dd/mm/yyyy hh:nn:ss");
    if (assinante.Validade == TValidadeNoMomento::vencido)
        Acrescentar(r.Problemas, naEmissao + "): venceu em " + Data(c.DataVenc) + ".");
    else if (assinante.Validade == TValidadeNoMomento::aindaNaoValido)
        Acrescentar(r.Problemas, naEmissao + "): só vale a partir de " + Data(c.DataInicioValidade) + ".");
    if (assinante.Autoassinado)
        Acrescentar(r.Problemas,
                    "O certificado é autoassinado: não foi emitido por uma autoridade certificadora da ICP-Brasil.");
    switch (assinante.Cadeia) {
        case TCadeiaDoAssinante::verificada:
            Acrescentar(r.Relatorio, "Cadeia do certificado verificada até as raízes configuradas (PastaRaizes).");
            break;
        case TCadeiaDoAssinante::recusada:
            Acrescentar(r.Problemas, "A cadeia do certificado não chega às raízes configuradas (PastaRaizes): " +
                                         assinante.MotivoDaCadeia + ".");
            break;
        case TCadeiaDoAssinante::naoVerificada:
            Acrescentar(r.Relatorio,
                        "Certificado não verificado: sem a pasta das raízes da ICP-Brasil (PastaRaizes), a cadeia "
                        "não é conferida.");
            break;
    }
    return r;
}

}  // namespace lumo
