#pragma once

// Para programas sem janela (linha de comando, serviços): garante uma QGuiApplication
// na plataforma "offscreen", que os relatórios precisam para fontes e PDF.

namespace lumo {

// Não faz nada quando o programa já tem sua aplicação Qt.
void GarantirAplicacaoQtSemTela();

}  // namespace lumo
