// Alvos dos leitores de documento: leitor de tags, MDF-e, evento e formulários INI.

#include <string>

#include "core/Excecoes.h"
#include "document/EventoMDFe.h"
#include "document/Leitor.h"
#include "document/MDFe.h"
#include "document/MDFeIni.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "fuzz/Alvos.h"
#include "fuzz/Recusa.h"

namespace lumo::fuzz {

namespace {

// Primeira linha: as tags de cada nível, separadas por espaço; o resto é o texto.
std::vector<std::string> TagsDaPrimeiraLinha(std::string_view& entrada) {
    const auto fim = entrada.find('\n');
    std::string_view linha = entrada.substr(0, fim);
    entrada = fim == std::string_view::npos ? std::string_view() : entrada.substr(fim + 1);
    std::vector<std::string> tags;
    while (!linha.empty() && tags.size() + 1 < TLeitor::kNiveis) {
        const auto espaco = linha.find(' ');
        tags.emplace_back(linha.substr(0, espaco));
        linha = espaco == std::string_view::npos ? std::string_view() : linha.substr(espaco + 1);
    }
    return tags;
}

void LerCampos(TLeitor& leitor, const std::string& tag) {
    using enum TkmrTipoCampo;
    leitor.rTexto(tag);
    leitor.rInteiro(tag, "x");
    leitor.rDecimal(tcDe2, tag);
    leitor.rData(tcDatHor, tag);
    leitor.rData(tcDat, tag);
    leitor.rAtributo("versao", tag);
    leitor.rCampoCNPJCPF();
}

}  // namespace

void Leitor(std::string_view entrada) {
    const auto tags = TagsDaPrimeiraLinha(entrada);
    TLeitor leitor;
    leitor.SetArquivo(std::string(entrada));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int nivel = static_cast<int>(i) + 1;
        for (int item = 1; item <= 3; ++item) {
            if (leitor.rExtrai(nivel, tags[i], "", item).empty()) break;
            Recusar([&] { LerCampos(leitor, tags[i]); });
        }
        leitor.rExtrai(nivel, tags[i]);
    }
    if (!tags.empty()) leitor.GrupoDoNivel(1);
}

void Manifesto(std::string_view entrada) {
    static TLumoMDFe motor;
    motor.Manifestos().Clear();
    Recusar([&] { motor.Manifestos().LoadFromString(std::string(entrada), false); });
}

void Evento(std::string_view entrada) {
    TEventoMDFe evento;
    Recusar([&] { evento.LerXMLFromString(std::string(entrada)); });
    TEventoMDFe doIni;
    Recusar([&] { doIni.LerFromIni(entrada); });
}

void IniManifesto(std::string_view entrada) {
    TMDFe mdfe;
    Recusar([&] { LerIniMDFe(entrada, mdfe); });
}

}  // namespace lumo::fuzz
