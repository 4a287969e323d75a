/*
 * Drives an owning list with a payload that counts its live instances, so a leak or a double
 * release shows up as a wrong count. The tests cover growth and bounds, release on removal,
 * insertion in the middle and deep copying. The counter is static and shared by the tests of the
 * process, so a test that relies on it must reset it first.
 */
#include "core/ListaObjetos.h"

#include <gtest/gtest.h>

#include <string>

namespace lumo {
namespace {

// Conta instâncias vivas para provar que a lista libera o que possui.
struct TItemContado {
    static inline int vivos = 0;
    std::string nome;
    TItemContado() { ++vivos; }
    TItemContado(const TItemContado& o) : nome(o.nome) { ++vivos; }
    TItemContado& operator=(const TItemContado&) = default;
    ~TItemContado() { --vivos; }
};

using TLista = TLumoObjectList<TItemContado>;

TEST(ListaObjetos, NewAddItemsECount) {
    TLista lista;
    lista.New().nome = "a";
    lista.Add().nome = "b";
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Items(0).nome, "a");
    EXPECT_EQ(lista.Items(1).nome, "b");
    EXPECT_THROW(lista.Items(2), std::out_of_range);
    EXPECT_THROW(lista.Items(-1), std::out_of_range);
}

TEST(ListaObjetos, LiberaItensAoLimparRemoverESubstituir) {
    TItemContado::vivos = 0;
    {
        TLista lista;
        for (int i = 0; i < 5; ++i) lista.New();
        EXPECT_EQ(TItemContado::vivos, 5);
        lista.Delete(0);
        EXPECT_EQ(TItemContado::vivos, 4);
        // The argument is built before the call, so the count rises to 5 and must settle back at
        // 4; a lasting 5 would mean the replaced item leaked.
        lista.SetItems(0, std::make_unique<TItemContado>());
        EXPECT_EQ(TItemContado::vivos, 4);
        lista.Clear();
        EXPECT_EQ(TItemContado::vivos, 0);
        // Leaves one item alive so that the closing brace exercises the destructor.
        lista.New();
    }
    EXPECT_EQ(TItemContado::vivos, 0);
}

TEST(ListaObjetos, InsertNaPosicao) {
    TLista lista;
    lista.New().nome = "a";
    lista.New().nome = "c";
    auto item = std::make_unique<TItemContado>();
    item->nome = "b";
    lista.Insert(1, std::move(item));
    std::string nomes;
    for (const auto& i : lista) nomes += i.nome;
    EXPECT_EQ(nomes, "abc");
    // The list holds 3 items, so 4 lies beyond even the append position 3.
    EXPECT_THROW(lista.Insert(4, std::make_unique<TItemContado>()), std::out_of_range);
    EXPECT_THROW(lista.Insert(0, nullptr), std::invalid_argument);
}

TEST(ListaObjetos, AssignCopiaItensIndependentes) {
    TLista origem;
    origem.New().nome = "x";
    TLista destino;
    destino.New().nome = "antigo";
    destino.Assign(origem);
    ASSERT_EQ(destino.Count(), 1);
    EXPECT_EQ(destino.Items(0).nome, "x");
    EXPECT_NE(&destino.Items(0), &origem.Items(0));
    destino.Items(0).nome = "y";
    EXPECT_EQ(origem.Items(0).nome, "x");
    // Clearing the destination before copying would also empty the source here.
    destino.Assign(destino);
    EXPECT_EQ(destino.Count(), 1);
}

}  // namespace
}  // namespace lumo
