#include "security/detalhe/BibliotecaSobDemanda.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/Excecoes.h"

namespace lumo::sobdemanda {
namespace {

std::string MensagemDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const ELumoDFeException& e) {
        return e.what();
    }
    return "";
}

TEST(BibliotecaSobDemanda, CarregaResolveEDizOQueFalta) {
    const TBiblioteca libc("libc.so.6", "libc6");
    decltype(&std::strlen) tamanho = nullptr;
    libc.Resolver("strlen", tamanho);
    EXPECT_EQ(tamanho("quatro"), 6u);

    decltype(&std::strlen) ausente = nullptr;
    const std::string semFuncao = MensagemDe([&] { libc.Resolver("funcao_que_nao_existe", ausente); });
    EXPECT_EQ(semFuncao, "Função funcao_que_nao_existe ausente em libc.so.6");

    const std::string semBiblioteca = MensagemDe([] { TBiblioteca("libnao-existe.so.9", "pacote-tal"); });
    EXPECT_EQ(semBiblioteca.rfind("Não foi possível carregar libnao-existe.so.9 (instale o pacote pacote-tal): ", 0),
              0u)
        << semBiblioteca;
}

}  // namespace
}  // namespace lumo::sobdemanda
