#pragma once

// O manifesto corrente do banco vira um documento do motor: o registro de tabmdfe, seus
// CT-e, NF-e, seguros e municípios de descarga, e o emitente das configurações; as poucas
// respostas que o banco não guarda vêm de caixas de entrada. O XML gerado (sem assinatura)
// vai para a pasta "XML", com o nome do número seguido de "-mdfe.xml".

#include <QStringList>
#include <string>

#include "app/logica/Ajustes.h"
#include "app/logica/Dialogos.h"
#include "engine/LumoMDFe.h"
#include "store/DM1.h"

namespace lumo::app {

// O percurso do editor: a caixa "Indicar percurso" e as UFs da lista, em ordem.
struct TPercurso {
    bool Indicar = false;
    QStringList UFs;
};

struct TContextoMDFe {
    banco::TDM1& DM;
    TLumoMDFe& Motor;
    const TAjustes& Ajustes;
    IDialogos& Dialogos;
    std::string PastaXML;  // a pasta onde a pasta "XML" fica
    TPercurso Percurso;
    QString TipoRodado;  // o índice do tipo de rodado escolhido no editor
};

// Acrescenta o documento à lista do motor (que o chamador esvazia antes), gera o XML e o
// grava; devolve o caminho completo do arquivo.
std::string PreencherMDFe(const std::string& numero, const TContextoMDFe& contexto);

}  // namespace lumo::app
