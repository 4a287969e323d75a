#pragma once

// Os componentes de uma execução: o motor de MDF-e, o e-mail e o DAMDFE, ligados entre si,
// com um só dono. No fim, os envios de e-mail em segundo plano terminam antes de qualquer
// componente sumir, e os ganchos que ainda chegariam às janelas são descartados.

#include <functional>
#include <memory>

#include "engine/DAMDFEClass.h"
#include "engine/LumoMDFe.h"
#include "mail/LumoMail.h"

namespace lumo::app {

class TComponentes {
public:
    // `damdfe`: o relatório concreto (o da tela ou um de teste). `despachante` leva os
    // ganchos dos envios em segundo plano ao fio principal.
    TComponentes(std::unique_ptr<TLumoMDFeDAMDFeClass> damdfe, TDespachante despachante);
    ~TComponentes();
    TComponentes(const TComponentes&) = delete;
    TComponentes& operator=(const TComponentes&) = delete;

    TLumoMDFe& LumoMDFe() { return *FLumoMDFe; }
    TLumoMail& LumoMail() { return *FLumoMail; }
    TLumoMDFeDAMDFeClass& DAMDFE() { return *FDAMDFE; }

private:
    // Na ordem de criação; destruídos ao contrário, depois de esperar os envios.
    std::unique_ptr<TLumoMDFe> FLumoMDFe;
    std::unique_ptr<TLumoMail> FLumoMail;
    std::unique_ptr<TLumoMDFeDAMDFeClass> FDAMDFE;
};

}  // namespace lumo::app
