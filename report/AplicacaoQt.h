#pragma once

// Para programas sem janela (linha de comando, serviços): garante uma QGuiApplication
// na plataforma "offscreen", que os relatórios precisam para fontes e PDF.

namespace lumo {

// Não faz nada quando o programa já tem sua aplicação Qt.
void GarantirAplicacaoQtSemTela();

// Sem sessão gráfica completa (um serviço, o CI, um Xvfb), a pasta de execução do usuário
// não existe e o Qt avisa na saída de erros: cria-se a mesma pasta antes da aplicação Qt.
void PrepararPastaDeExecucao();

}  // namespace lumo
