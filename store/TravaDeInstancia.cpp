/*
 * Takes an exclusive lock on a file beside the database and refuses at once, with EBancoDados,
 * when it is already held.
 */
#include "store/TravaDeInstancia.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>

#include "store/Erros.h"

namespace lumo::banco {

TTravaDeInstancia::TTravaDeInstancia(const std::string& arquivoDoBanco) {
    const std::string nome = arquivoDoBanco + ".trava";
    // A file left from an earlier run is simply reopened: the lock counts, not the file. O_CLOEXEC
    // keeps programs started with exec from holding it too.
    FArquivo = TDescritor(::open(nome.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!FArquivo)
        throw EBancoDados("Não foi possível criar a trava do banco de dados " + nome + ": " + std::strerror(errno));
    // A trava acompanha o descritor: some sozinha quando o processo termina, até morto.
    if (::flock(FArquivo.Valor(), LOCK_EX | LOCK_NB) == 0) return;
    // With LOCK_NB a held lock fails with this code instead of waiting.
    if (errno == EWOULDBLOCK)
        throw EBancoDados("O banco de dados " + arquivoDoBanco +
                          " já está aberto por outra janela do programa. Feche a outra janela (ou aguarde que ela "
                          "termine) e abra o programa de novo.");
    throw EBancoDados("Não foi possível travar o banco de dados " + nome + ": " + std::strerror(errno));
}

}  // namespace lumo::banco
