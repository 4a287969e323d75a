#pragma once

// Os componentes de uma execução: o motor de MDF-e, o e-mail com a sua fila de envios em
// segundo plano e o DAMDFE, ligados entre si, com um só dono. No fim, a fila termina antes de
// qualquer componente sumir, e os avisos que ainda chegariam às janelas são descartados.

#include <functional>
#include <memory>

#include "engine/DAMDFEClass.h"
#include "engine/LumoMDFe.h"
#include "mail/LumoMail.h"

namespace lumo::app {

class TComponentes {
  public:
    // `damdfe`: o relatório concreto (o da tela ou um de teste). `despachante` leva os
    // avisos dos envios em segundo plano ao fio principal.
    TComponentes(std::unique_ptr<TLumoMDFeDAMDFeClass> damdfe, TDespachante despachante);
    ~TComponentes();
    TComponentes(const TComponentes&) = delete;
    TComponentes& operator=(const TComponentes&) = delete;

    TLumoMDFe& LumoMDFe() { return *FLumoMDFe; }
    TLumoMail& LumoMail() { return *FLumoMail; }
    TLumoMDFeDAMDFeClass& DAMDFE() { return *FDAMDFE; }
    mail::TFilaDeEnvios& FilaDeEnvios() { return *FFilaDeEnvios; }

  private:
    // A fila primeiro desfeita, no destrutor; os demais ao contrário da criação.
    std::unique_ptr<mail::TFilaDeEnvios> FFilaDeEnvios;
    std::unique_ptr<TLumoMDFe> FLumoMDFe;
    std::unique_ptr<TLumoMail> FLumoMail;
    std::unique_ptr<TLumoMDFeDAMDFeClass> FDAMDFE;
};

}  // namespace lumo::app
