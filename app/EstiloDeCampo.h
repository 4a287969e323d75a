#pragma once

// O fundo colorido dos campos que o usuário deve notar (obrigatórios, os da origem).

#include <QString>

namespace lumo::app {

// Folha de estilo para um campo ou lista com o fundo `cor`: a lista aberta de uma caixa
// de escolha fica branca, com o item escolhido legível (no fundo da cor, o realce do
// item saía branco sobre amarelo).
QString EstiloDeFundo(const QString& cor);

}  // namespace lumo::app
