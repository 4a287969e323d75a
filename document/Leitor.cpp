#include "document/Leitor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;
constexpr auto npos = std::string_view::npos;

char Maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Sem distinção de caixa, em textos grandes (o documento inteiro, o grupo de documentos)
// a busca pula pelo último caractere (Boyer-Moore-Horspool); nos pequenos, montar a
// tabela custaria mais.
constexpr std::size_t kTextoGrande = 64 * 1024;

std::size_t BuscarHorspoolSemCaixa(std::string_view texto, std::string_view alvo, std::size_t inicio) {
    const std::size_t m = alvo.size();
    const auto dobra = Maiuscula;
    std::array<std::size_t, 256> salto;
    salto.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const char c = alvo[i];
        const char outra = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : Maiuscula(c);
        salto[static_cast<unsigned char>(c)] = m - 1 - i;
        salto[static_cast<unsigned char>(outra)] = m - 1 - i;
    }
    const char ultimo = dobra(alvo[m - 1]);
    for (std::size_t pos = inicio; pos + m <= texto.size();) {
        const char c = texto[pos + m - 1];
        if (dobra(c) == ultimo) {
            std::size_t k = 0;
            while (k + 1 < m && dobra(texto[pos + k]) == dobra(alvo[k])) ++k;
            if (k + 1 == m) return pos;
        }
        pos += salto[static_cast<unsigned char>(c)];
    }
    return npos;
}

std::size_t Buscar(std::string_view texto, std::string_view alvo, std::size_t inicio = 0, bool semCaixa = false) {
    if (alvo.empty()) return inicio <= texto.size() ? inicio : npos;
    if (inicio >= texto.size() || texto.size() - inicio < alvo.size()) return npos;
    const bool grande = texto.size() - inicio >= kTextoGrande;
    if (!semCaixa) {
        // Perto, find resolve; longe ou ausente, o memmem da glibc, que salta por pares de
        // caracteres, é bem mais rápido em XML, onde o "<" do começo da tag aparece a cada
        // poucos bytes.
        constexpr std::size_t kPerto = 512;
        const std::size_t fimPerto = std::min(texto.size(), inicio + kPerto + alvo.size());
        if (const auto pos = texto.substr(0, fimPerto).find(alvo, inicio); pos != npos) return pos;
        if (fimPerto == texto.size()) return npos;
        const std::size_t de = inicio + kPerto;
        const void* achado = memmem(texto.data() + de, texto.size() - de, alvo.data(), alvo.size());
        return achado ? static_cast<std::size_t>(static_cast<const char*>(achado) - texto.data()) : npos;
    }
    if (grande && alvo.size() > 2) return BuscarHorspoolSemCaixa(texto, alvo, inicio);
    // As tags começam por "<", que não tem caixa: os candidatos vêm de find.
    const char primeira = alvo[0];
    const bool temCaixa = Maiuscula(primeira) != primeira || (primeira >= 'A' && primeira <= 'Z');
    for (std::size_t i = inicio; i + alvo.size() <= texto.size(); ++i) {
        if (!temCaixa) {
            i = texto.find(primeira, i);
            if (i == npos || i + alvo.size() > texto.size()) return npos;
        } else if (Maiuscula(texto[i]) != Maiuscula(primeira)) {
            continue;
        }
        if (IgualSemCaixa(texto.substr(i + 1, alvo.size() - 1), alvo.substr(1))) return i;
    }
    return npos;
}

// Busca sem distinção de caixa (ASCII), como a leitura de campos exige.
std::size_t BuscarSemCaixa(std::string_view texto, std::string_view alvo, std::size_t inicio = 0) {
    return Buscar(texto, alvo, inicio, true);
}

// Primeira ocorrência de `prefixo` seguida de `preferido`; sem ela, a primeira seguida de
// `alternativo`. Uma passada só, em vez de uma busca completa para cada forma.
std::pair<std::size_t, char> BuscarComSufixo(std::string_view texto, std::string_view prefixo, std::size_t inicio,
                                             char preferido, char alternativo) {
    std::size_t alternativa = npos;
    for (auto pos = Buscar(texto, prefixo, inicio); pos != npos; pos = Buscar(texto, prefixo, pos + 1)) {
        const std::size_t depois = pos + prefixo.size();
        if (depois >= texto.size()) break;
        if (texto[depois] == preferido) return {pos, preferido};
        if (texto[depois] == alternativo && alternativa == npos) alternativa = pos;
    }
    return {alternativa, alternativo};
}

// Primeiro "<TAG>" ou "</TAG>" (sem distinção de caixa) a partir de `inicio`, e se é o
// fechamento.
std::pair<std::size_t, bool> PrimeiraTag(std::string_view texto, std::string_view tag, std::size_t inicio) {
    const auto confere = [&](std::size_t nome) {
        return nome + tag.size() < texto.size() && texto[nome + tag.size()] == '>' &&
               IgualSemCaixa(texto.substr(nome, tag.size()), tag);
    };
    if (texto.size() - std::min(inicio, texto.size()) < kTextoGrande) {
        for (auto pos = texto.find('<', inicio); pos != npos; pos = texto.find('<', pos + 1)) {
            const bool fechamento = pos + 1 < texto.size() && texto[pos + 1] == '/';
            if (confere(pos + (fechamento ? 2 : 1))) return {pos, fechamento};
        }
        return {npos, false};
    }
    // Texto grande: salta pelo final comum "TAG>".
    const std::string final = std::string(tag) + ">";
    for (auto pos = BuscarSemCaixa(texto, final, inicio + 1); pos != npos;
         pos = BuscarSemCaixa(texto, final, pos + 1)) {
        if (texto[pos - 1] == '<') return {pos - 1, false};
        if (pos >= 2 && texto[pos - 1] == '/' && texto[pos - 2] == '<') return {pos - 2, true};
    }
    return {npos, false};
}

// Posição com "não achou" menor que qualquer achado, como nas comparações da leitura.
long long Ordem(std::size_t pos) {
    return pos == npos ? -1 : static_cast<long long>(pos);
}

[[noreturn]] void ErroConversao(std::string_view conteudo) {
    throw ELumoConversaoException("\"" + std::string(conteudo) + "\" não é uma data ou hora válida");
}

// Número dos caracteres [inicio, inicio + tamanho) (posições de 1); ausentes dão `ausente`.
int Parte(std::string_view texto, std::size_t posicao, std::size_t tamanho, bool exigir, std::string_view conteudo) {
    if (posicao - 1 >= texto.size()) {
        if (exigir) ErroConversao(conteudo);
        return 0;
    }
    const std::string_view trecho = texto.substr(posicao - 1, tamanho);
    int n = 0;
    const auto r = std::from_chars(trecho.data(), trecho.data() + trecho.size(), n);
    if (r.ec != std::errc() || r.ptr != trecho.data() + trecho.size()) ErroConversao(conteudo);
    return n;
}

TDataHora Montar(std::string_view conteudo, int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    if (auto d = TDataHora::TentarCriar(ano, mes, dia, hora, minuto, segundo)) return *d;
    ErroConversao(conteudo);
}

TDataHora LerDataHora(TkmrTipoCampo tipo, std::string_view c) {
    if (c.empty()) return TDataHora();
    const auto p = [&](std::size_t pos, std::size_t tam, bool exigir = true) { return Parte(c, pos, tam, exigir, c); };
    switch (tipo) {
        case tcDat:
            return Montar(c, p(1, 4), p(6, 2), p(9, 2));
        case tcDatCFe:
            return Montar(c, p(1, 4), p(5, 2), p(7, 2));
        case tcDatVcto:
            return Montar(c, p(7, 4), p(4, 2), p(1, 2));
        case tcDatBol:
            return Montar(c, p(5, 4), p(3, 2), p(1, 2));
        case tcHor:
            return Montar(c, 1899, 12, 30, p(1, 2), p(4, 2), p(7, 2, false));
        case tcHorCFe:
            return Montar(c, 1899, 12, 30, p(1, 2), p(3, 2), p(5, 2, false));
        case tcDatHorCFe:
            return Montar(c, p(1, 4), p(5, 2), p(7, 2), p(9, 2), p(11, 2), p(13, 2, false));
        default: {  // tcDatHor
            if (c.find('/') == npos)
                return Montar(c, p(1, 4), p(6, 2), p(9, 2), p(12, 2, false), p(15, 2, false), p(18, 2, false));
            const std::size_t h = (c.size() > 10 && (c[10] == 'T' || c[10] == ' ')) ? 12 : 11;
            return Montar(c, p(7, 4), p(4, 2), p(1, 2), p(h, 2, false), p(h + 3, 2, false), p(h + 6, 2, false));
        }
    }
}

long long LerInteiro(std::string_view conteudo) {
    const std::string digitos = SomenteNumeros(conteudo);
    long long n = 0;
    std::from_chars(digitos.data(), digitos.data() + std::min<std::size_t>(digitos.size(), 18), n);
    return n;
}

bool Hexadecimal(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789abcdefABCDEF") == npos;
}

// "&#x..;": pares de dígitos como bytes Windows-1252; dígitos não hexadecimais ficam.
std::string ReferenciaHexadecimal(std::string_view digitos) {
    if (!Hexadecimal(digitos)) return std::string(digitos);
    std::string bytes;
    for (std::size_t i = 0; i + 1 < digitos.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(digitos.substr(i, 2)), nullptr, 16));
    return Win1252ParaUtf8(bytes);
}

}  // namespace

double LerDecimal(std::string_view texto, double padrao) {
    std::string s = Aparar(texto);
    for (char& c : s)
        if (c == ',') c = '.';
    for (auto ultimo = s.rfind('.'), pos = s.find('.'); pos < ultimo; pos = s.find('.')) {
        s.erase(pos, 1);
        --ultimo;
    }
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double valor = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), valor);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return padrao;
    return valor;
}

double LerDecimalImplicito(std::string_view texto, int casas) {
    std::string digitos = PreencherEsquerda(SomenteNumeros(texto), static_cast<std::size_t>(casas));
    digitos.insert(digitos.size() - static_cast<std::size_t>(casas), ".");
    return LerDecimal(digitos);
}

std::string DecodificarTextoXML(std::string_view texto) {
    if (std::none_of(texto.begin(), texto.end(), [](char c) { return c == '&' || c == '<'; })) return Aparar(texto);
    static constexpr std::string_view kAbreCData = "<![CDATA[";
    if (const auto abre = texto.find(kAbreCData); abre != npos) {
        std::string s(texto);
        s.erase(abre, kAbreCData.size());
        if (const auto fecha = s.find("]]>"); fecha != npos) s.erase(fecha, 3);
        return Aparar(s);
    }
    static constexpr std::pair<std::string_view, char> kEntidades[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        if (texto[i] != '&') {
            saida += texto[i++];
            continue;
        }
        bool trocou = false;
        for (const auto& [entidade, caractere] : kEntidades) {
            if (texto.substr(i, entidade.size()) == entidade) {
                saida += caractere;
                i += entidade.size();
                trocou = true;
                break;
            }
        }
        if (trocou) continue;
        const auto fim = texto.find(';', i);
        if (texto.substr(i, 3) == "&#x" && fim != npos) {
            saida += ReferenciaHexadecimal(texto.substr(i + 3, fim - i - 3));
            i = fim + 1;
            continue;
        }
        saida += texto[i++];
    }
    return Aparar(saida);
}

std::size_t PosLast(std::string_view subStr, std::string_view s) {
    if (subStr.empty()) return 0;
    const auto pos = s.rfind(subStr);
    return pos == npos ? 0 : pos + 1;
}

// Um arquivo novo desfaz os níveis extraídos do anterior.
void TLeitor::SetArquivo(std::string texto) {
    FArquivo = TextoDeLeitura(std::move(texto));
    FNiveis.fill({});
    for (auto& geracao : FGeracoes) geracao = FProximaGeracao++;
    FGrupo = {};
}

void TLeitor::SetGrupo(std::string texto) {
    FGrupoProprio = TextoDeLeitura(std::move(texto));
    FGrupo = FGrupoProprio;
}

bool TLeitor::CarregarArquivo(const std::string& caminho) {
    std::string bruto = LerArquivoLimitado(caminho);
    if (bruto.rfind("\xEF\xBB\xBF", 0) == 0) bruto.erase(0, 3);
    std::string texto;
    texto.reserve(bruto.size() + bruto.size() / 32);
    std::istringstream linhas(bruto);
    for (std::string linha; std::getline(linhas, linha);) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        texto += linha;
        texto += "\r\n";
    }
    SetArquivo(std::move(texto));
    return true;
}

void TLeitor::DefinirNivel(int nivel, std::string_view texto) {
    FNiveis[static_cast<std::size_t>(nivel)] = {static_cast<std::size_t>(texto.data() - FArquivo.data()), texto.size()};
    FGeracoes[static_cast<std::size_t>(nivel)] = FProximaGeracao++;
}

std::string_view TLeitor::rExtrai(int nivel, std::string_view tagInicio, std::string_view tagFim, int item) {
    FGrupo = {};
    if (nivel < 1 || nivel >= kNiveis || item < 1) return {};
    const std::string inicio(ApararVista(tagInicio));
    std::string fim(ApararVista(tagFim));
    if (fim.empty()) fim = inicio;
    const auto n = static_cast<std::size_t>(nivel);
    const std::string_view pai = Nivel(nivel - 1);
    const std::string fechamento = "</" + fim + ">";

    // Itens contam por tags de fechamento; seguindo a mesma lista, parte do item anterior.
    Continuacao& c = FContinuacoes[n];
    std::size_t posicao = 0;
    int pulados = 0;
    if (c.item > 0 && c.item < item && c.geracaoPai == FGeracoes[n - 1] && c.tagInicio == inicio && c.tagFim == fim) {
        posicao = c.posicao;
        pulados = c.item;
    }
    for (int i = pulados; i < item - 1; ++i) {
        const auto pos = Buscar(pai, fechamento, posicao);
        if (pos == npos) return {};
        posicao = pos + fechamento.size();
    }

    // O fechamento "</TagFim>" ou, sem ele, o primeiro "</TagFim:...>".
    std::size_t corte = npos;
    const auto [pos, sufixo] = BuscarComSufixo(pai, "</" + fim, posicao, '>', ':');
    if (pos != npos && sufixo == '>') {
        corte = pos + fechamento.size();
    } else if (pos != npos) {
        const auto gt = pai.find('>', pos);
        corte = gt == npos ? pai.size() : gt + 1;
    }
    if (corte == npos) return {};
    const std::string_view janela = pai.substr(posicao, corte - posicao);
    std::size_t abertura = Buscar(janela, "<" + inicio + ">");
    if (abertura == npos) abertura = Buscar(janela, "<" + inicio + " ");
    if (abertura == npos) abertura = Buscar(janela, "<" + inicio + ":");
    if (abertura == npos) return {};

    const std::string_view resultado = ApararVista(janela.substr(abertura));
    if (c.tagInicio != inicio || c.tagFim != fim) {
        c.tagInicio = inicio;
        c.tagFim = fim;
    }
    c.geracaoPai = FGeracoes[n - 1];
    c.item = item;
    c.posicao = corte;
    DefinirNivel(nivel, resultado);
    FGrupo = Nivel(nivel);
    return FGrupo;
}

std::string_view TLeitor::ConteudoCampo(std::string_view tag, std::string_view tagParada) const {
    const std::string_view g = FGrupo;
    const auto abertura = [&] { return "<" + std::string(tag) + ">"; };
    const auto fechamento = [&] { return "</" + std::string(tag) + ">"; };
    std::size_t s;
    std::size_t e;
    if (!tagParada.empty()) {
        s = BuscarSemCaixa(g, abertura());
        e = BuscarSemCaixa(g, "<" + std::string(tagParada) + ">");
        if (e == npos) e = s;
    } else {
        // Uma passada acha o primeiro de "<TAG>" e "</TAG>".
        s = e = npos;
        for (auto [pos, fecha] = PrimeiraTag(g, tag, 0); pos != npos;
             std::tie(pos, fecha) = PrimeiraTag(g, tag, pos + 1)) {
            if (fecha) {
                e = pos;
                // Fechamento antes da abertura: a abertura só importa se existir depois.
                if (s == npos) s = BuscarSemCaixa(g, abertura(), pos);
                break;
            }
            if (s == npos) s = pos;
        }
    }
    if (Ordem(e) < Ordem(s)) return {};
    std::size_t inicio;
    if (s != npos) {
        inicio = s + tag.size() + 2;
    } else {
        // Abertura com atributos: o conteúdo começa no último ">" antes de E.
        if (e == npos || e == 0) return {};
        const auto gt = g.rfind('>', e - 1);
        if (gt == npos) return {};
        inicio = gt + 1;
    }
    const std::size_t fim =
        (tagParada.empty() && e != npos && e >= inicio) ? e : BuscarSemCaixa(g, fechamento(), inicio);
    if (fim == npos) return {};
    return ApararVista(g.substr(inicio, fim - inicio));
}

TValorCampo TLeitor::rCampo(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada) {
    const std::string_view nome = ApararVista(tag);
    const std::string_view conteudo = ConteudoCampo(nome, ApararVista(tagParada));
    switch (tipo) {
        case tcStr:
            return DecodificarTextoXML(conteudo);
        case tcEsp:
            return std::string(conteudo);
        case tcInt:
        case tcInt64:
            return LerInteiro(conteudo);
        case tcBoolStr:
        case tcStrOrig:
        case tcNumStr:
        case tcDe1:
            throw ELumoDFeException("Tag <" + MaiusculasAscii(nome) + "> com conteúdo inválido. " +
                                    std::string(conteudo));
        default:
            break;
    }
    const int casas = CasasDecimais(tipo);
    if (casas < 0) return LerDataHora(tipo, conteudo);
    return FloatIsIntString ? LerDecimalImplicito(conteudo, casas) : LerDecimal(conteudo);
}

std::string TLeitor::rTexto(std::string_view tag, std::string_view tagParada) {
    return std::get<std::string>(rCampo(tcStr, tag, tagParada));
}

long long TLeitor::rInteiro(std::string_view tag, std::string_view tagParada) {
    return std::get<long long>(rCampo(tcInt, tag, tagParada));
}

double TLeitor::rDecimal(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada) {
    return std::get<double>(rCampo(tipo, tag, tagParada));
}

TDataHora TLeitor::rData(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada) {
    return std::get<TDataHora>(rCampo(tipo, tag, tagParada));
}

std::string TLeitor::rCampoCNPJCPF(std::string_view tagParada) {
    std::string valor = rTexto("CNPJ", tagParada);
    return Aparar(valor).empty() ? rTexto("CPF", tagParada) : valor;
}

std::string TLeitor::rAtributo(std::string_view atributo, std::string_view tag) {
    const std::string_view nome = ApararVista(atributo);
    const std::string_view marca = ApararVista(tag);
    if (nome.empty()) return {};
    const std::string_view g = FGrupo;
    const auto procurar = [&](std::size_t de) -> std::pair<std::size_t, std::size_t> {
        if (nome.back() == '=') return {Buscar(g, nome, de), nome.size()};
        // "nome=" onde houver; senão "nome ".
        const auto [pos, sufixo] = BuscarComSufixo(g, nome, de, '=', ' ');
        return {pos, nome.size() + 1};
    };
    auto [pos, tamanho] = procurar(0);
    if (!marca.empty()) {
        const auto posTag = g.find(marca);
        if (posTag != npos && (pos == npos || pos < posTag)) std::tie(pos, tamanho) = procurar(posTag);
    }
    if (pos == npos) return {};
    const std::string_view resto = ApararVista(g.substr(pos + tamanho));
    const auto aspa = resto.find_first_of("\"'");
    if (aspa == npos) return {};
    const auto fecha = resto.find(resto[aspa], aspa + 1);
    const std::string_view valor = resto.substr(aspa + 1, fecha == npos ? npos : fecha - aspa - 1);
    return DecodificarTextoXML(ApararVista(valor));
}

}  // namespace lumo
