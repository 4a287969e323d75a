#include "app/logica/Percurso.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

const std::array<TRegiaoDoMapa, 27>& RegioesDoMapa() {
    static const std::array<TRegiaoDoMapa, 27> regioes{{
        {"Image2", "AM", {64, 72, 105, 73}},   {"Image3", "AC", {8, 136, 49, 33}},
        {"Image4", "RO", {104, 152, 49, 33}},  {"Image5", "RR", {128, 20, 49, 33}},
        {"Image6", "PA", {203, 72, 97, 69}},   {"Image7", "MT", {168, 160, 97, 65}},
        {"Image8", "MS", {192, 248, 57, 41}},  {"Image9", "GO", {256, 224, 49, 25}},
        {"Image10", "DF", {277, 196, 49, 25}}, {"Image11", "TO", {277, 156, 49, 37}},
        {"Image12", "MA", {309, 92, 49, 37}},  {"Image13", "PI", {341, 132, 44, 37}},
        {"Image14", "BA", {341, 172, 68, 45}}, {"Image15", "AP", {237, 28, 49, 37}},
        {"Image16", "RS", {216, 352, 57, 41}}, {"Image17", "SC", {264, 328, 41, 25}},
        {"Image18", "PR", {240, 296, 41, 33}}, {"Image19", "SP", {271, 268, 41, 33}},
        {"Image20", "MG", {311, 236, 58, 45}}, {"Image21", "RJ", {352, 292, 56, 33}},
        {"Image22", "ES", {376, 252, 56, 33}}, {"Image23", "CE", {392, 108, 33, 29}},
        {"Image24", "RN", {450, 98, 33, 29}},  {"Image25", "PB", {458, 128, 33, 23}},
        {"Image26", "PE", {458, 152, 33, 17}}, {"Image27", "AL", {440, 166, 33, 17}},
        {"Image28", "SE", {424, 182, 33, 17}},
    }};
    return regioes;
}

std::optional<QString> UFNoPonto(QPoint ponto) {
    for (const auto& r : RegioesDoMapa())
        if (r.Area.contains(ponto)) return QString(r.UF);
    return std::nullopt;
}

void IncluirNoPercurso(banco::TDM1& dm, const QString& uf) {
    auto& tb = dm.TbMDFE;
    tb.Edit();
    QString atual = QString::fromStdString(tb.FieldByName(coluna::UFPer).AsString());
    if (!atual.isEmpty() && !atual.endsWith("\r\n")) atual += "\r\n";  // linha digitada à mão
    tb.FieldByName(coluna::UFPer).SetAsString((atual + uf + "\r\n").toStdString());
}

QStringList UFsDoPercurso(banco::TDM1& dm) {
    return QString::fromStdString(dm.TbMDFE.FieldByName(coluna::UFPer).AsString()).split("\r\n", Qt::SkipEmptyParts);
}

TPercurso PercursoGravado(banco::TDM1& dm) {
    if (!dm.TbMDFE.Active() || dm.TbMDFE.IsEmpty()) return {};
    QStringList ufs = UFsDoPercurso(dm);
    return {!ufs.isEmpty(), std::move(ufs)};
}

}  // namespace lumo::app
