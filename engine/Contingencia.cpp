/*
 * Scans a folder for manifests issued in contingency that still lack a protocol and orders them by
 * the time left to transmit them. The engine's own manifest list serves as the workspace for
 * reading each file.
 */
#include "engine/Contingencia.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"

namespace lumo {

double HorasParaTransmitir(const TMDFe& mdfe, const TDataHora& agora) {
    // Dividing as double keeps fractions of an hour: 5,400,000 ms give 1.5 hours passed, hence
    // 166.5 left. After 170 hours the result is -2.
    const double passadas = static_cast<double>(agora.Milissegundos() - mdfe.Ide.dhEmi.Milissegundos()) / 3'600'000;
    return kHorasParaTransmitir - passadas;
}

// Whatever the engine had loaded is lost, as the list is cleared before each file and at the end.
// A folder that cannot be opened makes the iterator throw.
std::vector<TPendenteDeTransmissao> PendentesDeTransmissao(TLumoMDFe& motor, const std::string& pasta,
                                                           const TDataHora& agora) {
    namespace fs = std::filesystem;
    std::vector<TPendenteDeTransmissao> pendentes;
    for (const auto& entrada : fs::directory_iterator(pasta)) {
        // Subfolders are not entered, and the comparison is case-sensitive, so a file ending in
        // .XML is skipped.
        if (!entrada.is_regular_file() || entrada.path().extension() != ".xml") continue;
        motor.Manifestos().Clear();
        try {
            motor.Manifestos().LoadFromFile(entrada.path().string(), false);
        } catch (const std::exception&) {
            continue;  // um evento, um retorno ou outro XML da pasta
        }
        for (int i = 0; i < motor.Manifestos().Count(); ++i) {
            const TMDFe& m = motor.Manifestos().Items(i).MDFe();
            if (m.Ide.tpEmis == TkmrTipoEmissao::teNormal || !m.procMDFe.nProt.empty()) continue;
            pendentes.push_back({entrada.path().string(), motor.Manifestos().Items(i).NumID(), m.Ide.dhEmi,
                                 HorasParaTransmitir(m, agora)});
        }
    }
    motor.Manifestos().Clear();
    // Ascending order puts overdue manifests, with negative hours, first.
    std::sort(pendentes.begin(), pendentes.end(),
              [](const auto& a, const auto& b) { return a.HorasRestantes < b.HorasRestantes; });
    return pendentes;
}

}  // namespace lumo
