#pragma once

// O percurso do manifesto (UFPer, uma sigla por linha, na ordem da viagem) e as regiões do
// mapa onde cada estado é clicado, em pixels de um mapa de 489 × 415.

#include <QRect>
#include <QString>
#include <array>
#include <optional>

#include "app/logica/PreencherMDFe.h"
#include "store/DM1.h"

namespace lumo::app {

struct TRegiaoDoMapa {
    const char* Nome;  // "Image2" ... "Image28"
    const char* UF;
    QRect Area;
};

inline constexpr int kLarguraDoMapa = 489, kAlturaDoMapa = 415;
const std::array<TRegiaoDoMapa, 27>& RegioesDoMapa();
// A sigla do estado clicado no ponto; nada fora das regiões.
std::optional<QString> UFNoPonto(QPoint ponto);

// A sigla vai como a última linha do percurso (o manifesto entra em edição).
void IncluirNoPercurso(banco::TDM1& dm, const QString& uf);
// As siglas do percurso, em ordem.
QStringList UFsDoPercurso(banco::TDM1& dm);
// O percurso gravado no manifesto corrente, indicado quando há: o que o console usa, sem a
// caixa "Indicar" do editor.
TPercurso PercursoGravado(banco::TDM1& dm);

}  // namespace lumo::app
