#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumo {

// Lista ordenada que possui seus itens: remover ou limpar libera-os. Copiar ou
// atribuir copia os itens, nunca os compartilha.
template <class T>
class TLumoObjectList {
  public:
    TLumoObjectList() = default;
    TLumoObjectList(const TLumoObjectList& outra) { Assign(outra); }
    TLumoObjectList& operator=(const TLumoObjectList& outra) {
        Assign(outra);
        return *this;
    }
    TLumoObjectList(TLumoObjectList&&) noexcept = default;
    TLumoObjectList& operator=(TLumoObjectList&&) noexcept = default;
    ~TLumoObjectList() = default;

    // Cria um item com seus padrões, anexa-o e devolve-o.
    T& New() {
        FItens.push_back(std::make_unique<T>());
        return *FItens.back();
    }
    T& Add() { return New(); }

    T& Items(int indice) { return *FItens[Posicao(indice)]; }
    const T& Items(int indice) const { return *FItens[Posicao(indice)]; }
    // Substitui o item da posição; o anterior é liberado.
    void SetItems(int indice, std::unique_ptr<T> item) { FItens[Posicao(indice)] = Exigir(std::move(item)); }

    int Count() const { return static_cast<int>(FItens.size()); }

    T& Insert(int indice, std::unique_ptr<T> item) {
        if (indice < 0 || indice > Count()) throw std::out_of_range("Índice de lista fora dos limites");
        return **FItens.insert(FItens.begin() + indice, Exigir(std::move(item)));
    }
    void Delete(int indice) { FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(Posicao(indice))); }
    void Clear() { FItens.clear(); }

    void Assign(const TLumoObjectList& origem) {
        if (&origem == this) return;
        std::vector<std::unique_ptr<T>> copia;
        copia.reserve(origem.FItens.size());
        for (const auto& item : origem.FItens) copia.push_back(std::make_unique<T>(*item));
        FItens = std::move(copia);
    }

    template <class Base, class Valor>
    class Iterador {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Valor*;
        using reference = Valor&;

        Iterador() = default;
        explicit Iterador(Base p) : FPos(p) {}
        reference operator*() const { return **FPos; }
        pointer operator->() const { return &**FPos; }
        Iterador& operator++() {
            ++FPos;
            return *this;
        }
        Iterador operator++(int) {
            Iterador anterior = *this;
            ++FPos;
            return anterior;
        }
        friend bool operator==(const Iterador&, const Iterador&) = default;

      private:
        Base FPos{};
    };

    using iterator = Iterador<typename std::vector<std::unique_ptr<T>>::iterator, T>;
    using const_iterator = Iterador<typename std::vector<std::unique_ptr<T>>::const_iterator, const T>;

    iterator begin() { return iterator(FItens.begin()); }
    iterator end() { return iterator(FItens.end()); }
    const_iterator begin() const { return const_iterator(FItens.cbegin()); }
    const_iterator end() const { return const_iterator(FItens.cend()); }

  private:
    std::size_t Posicao(int indice) const {
        if (indice < 0 || indice >= Count()) throw std::out_of_range("Índice de lista fora dos limites");
        return static_cast<std::size_t>(indice);
    }
    static std::unique_ptr<T> Exigir(std::unique_ptr<T> item) {
        if (!item) throw std::invalid_argument("Item de lista nulo");
        return item;
    }

    std::vector<std::unique_ptr<T>> FItens;
};

}  // namespace lumo
