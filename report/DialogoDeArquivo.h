#pragma once

// Os diálogos de arquivo do programa: o do próprio Qt, em português, que não abre os arquivos
// que lista. O padrão abre cada arquivo da pasta para adivinhar o tipo pelo conteúdo, e um
// close() num arquivo que o SQLite também tem aberto solta todas as travas POSIX dele no
// processo: outro programa que leia o banco então apaga o -wal e o -shm ainda em uso.

class QFileDialog;
class QWidget;
class QString;

namespace lumo {

// Sem diálogo nativo, com ícones e tipos tirados só do nome e os textos em português.
void PrepararDialogoDeArquivo(QFileDialog& dialogo);

// "Salvar como" preparado assim; vazio quando cancelado.
QString EscolherArquivoParaSalvar(QWidget* pai, const QString& titulo, const QString& sugestao, const QString& filtro);

}  // namespace lumo
