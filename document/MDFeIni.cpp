/*
 * Turns a TMDFe into INI text and back with a single walk, Percorrer, that names the sections and
 * keys for both directions. The walk is a template over a visitor: TEscritaIni writes the fields
 * that carry a value, while TLeituraIni looks up the same names and fills the model. Repeated
 * groups become numbered sections whose suffix chains the indexes of their parents. A section's
 * own keys must come before any nested section, because the writer keeps just one section open.
 * The identification must be walked before the modal is tested, since reading depends on it.
 */
#include "document/MDFeIni.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

#include "core/Ini.h"
#include "core/Texto.h"
#include "document/Codigos.h"

namespace lumo {

namespace {

// Minutes are "nn" because "mm" is already the month. There is no time zone offset in this form.
constexpr const char* kFormatoDataHora = "dd/mm/yyyy hh:nn:ss";

// With an empty name, SecaoNumerada yields just the number part, so 2 becomes "002" and can be
// appended to any section name.
std::string Indice(int i) {
    return SecaoNumerada("", {i});
}

// to_chars ignores the locale, so the separator is a point, and it gives the shortest text that
// reads back to the same double. It also picks the shorter notation: 1234.5 gives "1234.5", but
// 100000 gives "1e+05", so a reader must accept exponents. The shortest form of any double fits in
// 32 characters.
std::string Decimal(double valor) {
    char buf[32];
    const auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, valor);
    return erro == std::errc() ? std::string(buf, fim) : std::string();
}

// Quebras de linha não cabem numa linha de INI: viram "\n" e "\r", e "\" vira "\\".
std::string Escapar(const std::string& texto) {
    // The backslash has to be escaped along with the line breaks. Otherwise a text that really
    // holds a backslash followed by "n" would come back as a line break.
    const auto especial = [](char c) { return c == '\\' || c == '\n' || c == '\r'; };
    if (std::none_of(texto.begin(), texto.end(), especial)) return texto;
    std::string saida;
    // The 8 spare bytes cover a few escapes without a new allocation; more escapes just make the
    // string grow.
    saida.reserve(texto.size() + 8);
    for (const char c : texto) {
        if (c == '\\')
            saida += "\\\\";
        else if (c == '\n')
            saida += "\\n";
        else if (c == '\r')
            saida += "\\r";
        else
            saida += c;
    }
    return saida;
}

std::string Desescapar(const std::string& texto) {
    if (texto.find('\\') == std::string::npos) return texto;
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // A lone backslash at the very end has no partner, so it is kept as it is; this test also
        // keeps the ++i below inside the string.
        if (texto[i] != '\\' || i + 1 == texto.size()) {
            saida += texto[i];
            continue;
        }
        const char proximo = texto[++i];
        saida += proximo == 'n' ? '\n' : proximo == 'r' ? '\r' : proximo;
    }
    return saida;
}

// Escrita: o roteiro passa o modelo constante e cada campo não vazio vira uma chave. O texto
// sai em ordem, sem índice: o roteiro abre cada seção uma vez e põe as chaves dela juntas.
class TEscritaIni {
  public:
    // Com destino, o texto vai para ele em blocos e Concluir devolve vazio.
    explicit TEscritaIni(std::ostream* destino = nullptr) : FDestino(destino) {}

    // Ends the last section with a blank line and hands over the text. With a destination, the
    // flush empties FTexto first, so the result is empty. The buffer is moved out, so the writer
    // must not be used afterwards.
    std::string Concluir() {
        if (!FAtual.empty()) FTexto += '\n';
        // A threshold of 0 forces out whatever is left, however small. Without this call the tail
        // below one block would never reach the stream.
        Despejar(0);
        return std::move(FTexto);
    }

    // Opens the section even if no key follows, so the reader's Grupo, which tests only for the
    // section, finds the group again.
    bool Grupo(const std::string& secao, bool presente) {
        if (presente) Abrir(secao);
        return presente;
    }
    template <class Lista>
    void PrepararLista(const Lista& /*lista*/) {}
    // The walk counts from 1 and the list from 0, hence i - 1. The section is opened before any
    // field is seen: an item with no values still leaves its header, and the reader does not stop
    // early at a gap in the numbering.
    template <class Lista>
    auto* ItemDaLista(const Lista& lista, int i, const std::string& secao) {
        // The cast gives nullptr the same pointer type as the other return, which a deduced auto*
        // return type requires.
        if (i > lista.Count()) return static_cast<decltype(&lista.Items(0))>(nullptr);
        Abrir(secao);
        return &lista.Items(i - 1);
    }

    void Campo(const std::string& s, std::string_view chave, const std::string& valor) {
        // The emptiness test comes first, so a missing text leaves no "key=" line that could look
        // like an informed value.
        if (!valor.empty()) Escrever(s, chave, Escapar(valor));
    }
    void Campo(const std::string& s, std::string_view chave, int valor) {
        // 0 is the model's "not informed" for numbers. Read into a new object, the missing key
        // gives 0 again.
        if (valor != 0) Escrever(s, chave, std::to_string(valor));
    }
    void Campo(const std::string& s, std::string_view chave, double valor) {
        if (valor != 0) Escrever(s, chave, Decimal(valor));
    }
    void Campo(const std::string& s, std::string_view chave, const TDataHora& valor) {
        if (!valor.Vazia()) Escrever(s, chave, valor.Formatar(kFormatoDataHora));
    }
    // Codes have no zero test: the first enumerator is a real choice and is written whenever it
    // has a code. Only an enumerator with an empty code is left out.
    template <Codificado E>
    void Campo(const std::string& s, std::string_view chave, E valor) {
        const std::string codigo = ParaCodigo(valor);
        if (!codigo.empty()) Escrever(s, chave, codigo);
    }
    template <Codificado E>
    void Campo(const std::string& s, std::string_view chave, const std::optional<E>& valor) {
        if (valor) Campo(s, chave, *valor);
    }
    // Campo cujo valor `ausente` é o que o documento tem quando o elemento não aparece.
    template <Codificado E>
    void CampoOpcional(const std::string& s, std::string_view chave, E valor, E ausente) {
        // The caller passes the default of the model's field as ausente. If the two differed, a
        // value left out here would come back as something else.
        if (valor != ausente) Campo(s, chave, valor);
    }

  private:
    // 64 KiB, enough to join many small appends into a single stream write.
    static constexpr std::size_t kBloco = 1 << 16;

    // Starts a section unless it is already the current one. It compares only with the last
    // section, so going back to an earlier one would print a second header with the same name; the
    // walk must therefore finish a section's keys before leaving it.
    void Abrir(std::string_view secao) {
        if (secao == FAtual) return;
        if (!FAtual.empty()) FTexto += '\n';
        // The buffer is tested only between sections, so a block may exceed kBloco by the size of
        // the section that crossed the limit.
        Despejar(kBloco);
        FTexto.append("[").append(secao).append("]\n");
        FAtual = secao;
    }
    void Escrever(std::string_view secao, std::string_view chave, std::string_view valor) {
        // Opening on the first written key means that a section whose fields are all empty does
        // not appear, unless Grupo or ItemDaLista opened it.
        Abrir(secao);
        FTexto.append(chave).append("=").append(valor).append("\n");
    }
    void Despejar(std::size_t aPartirDe) {
        // Without a destination nothing is ever flushed, and the whole text gathers in FTexto for
        // Concluir.
        if (!FDestino || FTexto.size() < aPartirDe) return;
        FDestino->write(FTexto.data(), static_cast<std::streamsize>(FTexto.size()));
        FTexto.clear();
    }

    std::ostream* FDestino;
    std::string FTexto;
    std::string FAtual;  // a seção aberta
};

// Leitura: o mesmo roteiro sobre o modelo; só as chaves presentes (e não vazias) mudam
// valores. Um valor que não se converte deixa o campo como estava e vira um alerta com a
// chave: nunca um valor trocado em silêncio.
class TLeituraIni {
  public:
    explicit TLeituraIni(std::string_view texto) : Ini(texto) {}
    const TIniTexto Ini;
    std::vector<std::string> Alertas;

    // Ignores the model's view of presence, which says nothing while the model is still being
    // filled; the text alone decides.
    bool Grupo(const std::string& secao, bool /*presente*/) { return Achar(secao) != std::string::npos; }
    template <class Lista>
    void PrepararLista(Lista& lista) {
        // Clearing first makes reading replace the list instead of adding to it. It happens even
        // when no numbered section follows, so the list ends up empty in that case.
        lista.Clear();
    }
    template <class Lista>
    auto* ItemDaLista(Lista& lista, int /*i*/, const std::string& secao) {
        // An item is added only when its section exists. The first missing number ends the list:
        // with infCIOT001 and infCIOT003, just the first is read.
        return Grupo(secao, true) ? &lista.New() : nullptr;
    }

    void Campo(const std::string& s, std::string_view chave, std::string& valor) {
        // Unlike the numbers, dates and codes, the text is not trimmed here, since spaces may
        // belong to it.
        if (const std::string* lido = Valor(s, chave)) valor = Desescapar(*lido);
    }
    void Campo(const std::string& s, std::string_view chave, int& valor) {
        const std::string t = Texto(s, chave);
        if (t.empty()) return;
        int n = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        // Each part guards one case: "99999999999" fails on range, "12x" stops before the end of
        // the text, and "-5" converts but is negative. All three leave the field alone and raise
        // an alert, while "007" is accepted as 7.
        if (r.ec == std::errc() && r.ptr == t.data() + t.size() && n >= 0)
            valor = n;
        else
            Alertar(s, chave, t, "número inteiro de 0 a 2147483647");
    }
    void Campo(const std::string& s, std::string_view chave, double& valor) {
        const std::string t = Texto(s, chave);
        if (t.empty()) return;
        const std::optional<double> d = DecimalDoIni(t);
        // The finite test keeps infinity and NaN out of the model, where they would spread into
        // totals.
        if (d && std::isfinite(*d))
            valor = *d;
        else
            Alertar(s, chave, t, "número decimal");
    }
    void Campo(const std::string& s, std::string_view chave, TDataHora& valor) {
        const std::string t = Texto(s, chave);
        if (t.empty()) return;
        const std::optional<TDataHora> d = DataHoraDoIni(t);
        // A text that converts to an empty date is refused as well, because empty means "not
        // informed" and would silently erase the field.
        if (d && !d->Vazia())
            valor = *d;
        else
            Alertar(s, chave, t, "data dd/mm/aaaa [hh:mm[:ss]] ou aaaa-mm-dd[Thh:mm[:ss]]");
    }
    template <Codificado E>
    void Campo(const std::string& s, std::string_view chave, E& valor) {
        // Codigo has already raised the alert for a code it does not know, so here an empty result
        // just means leaving the field untouched.
        if (auto lido = Codigo<E>(s, chave)) valor = *lido;
    }
    template <Codificado E>
    void Campo(const std::string& s, std::string_view chave, std::optional<E>& valor) {
        if (auto lido = Codigo<E>(s, chave)) valor = lido;
    }
    template <Codificado E>
    void CampoOpcional(const std::string& s, std::string_view chave, E& valor, E /*ausente*/) {
        // Reading needs no special case: a missing key leaves the field at the default it had in
        // the model.
        Campo(s, chave, valor);
    }

  private:
    // O roteiro lê as chaves de uma seção em seguida: ela é procurada uma vez. E um texto
    // escrito pelo roteiro traz as seções na ordem dele: a procurada costuma ser a seguinte.
    std::size_t Achar(const std::string& secao) {
        // The same section is asked for once per key, so the last answer is remembered, including
        // "not found". This holds because Ini is const and its positions cannot change.
        if (secao == FSecao) return FPosicao;
        FSecao = secao;
        // Tries the section after the last one found before doing a full search. At the start,
        // npos + 1 wraps around to 0, so the first guess is the first section. The match ignores
        // case, as hand-written files may differ in it.
        FPosicao = IgualSemCaixa(Ini.NomeDaSecao(FAchada + 1), secao) ? FAchada + 1 : Ini.PosicaoDaSecao(secao);
        // A failed search leaves FAchada alone. The walk asks for many groups that do not exist,
        // and the next guess must still start after the last section really found.
        if (FPosicao != std::string::npos) FAchada = FPosicao;
        return FPosicao;
    }
    const std::string* Valor(const std::string& s, std::string_view chave) { return Ini.Valor(Achar(s), chave); }
    std::string Texto(const std::string& s, std::string_view chave) {
        const std::string* lido = Valor(s, chave);
        return lido ? Aparar(*lido) : std::string();
    }
    // O código da chave; vazio quando ausente ou (com alerta) quando não é do leiaute.
    template <Codificado E>
    std::optional<E> Codigo(const std::string& s, std::string_view chave) {
        const std::string t = Texto(s, chave);
        if (t.empty()) return std::nullopt;
        bool ok = false;
        // DeCodigo reports success through ok, so its return value is used only after that test.
        const E lido = DeCodigo<E>(t, ok);
        if (ok) return lido;
        Alertar(s, chave, t, "código do leiaute");
        return std::nullopt;
    }
    void Alertar(const std::string& s, std::string_view chave, const std::string& texto, const char* esperado) {
        // Carries the section, the key and the text as read, so the user can find the line in a
        // large file.
        Alertas.push_back("[" + s + "] " + std::string(chave) + ": valor inválido \"" + texto + "\" (esperado " +
                          esperado + "); o campo ficou sem ele");
    }

    std::string FSecao;
    std::size_t FPosicao = std::string::npos;
    std::size_t FAchada = std::string::npos;  // a última seção achada (npos + 1 é a primeira)
};

// Um grupo repetido: seção = nome + sufixo do pai + índice do item (três dígitos).
template <class V, class Lista, class F>
void Repetido(V& v, std::string_view nome, const std::string& sufixoPai, Lista& lista, F porItem) {
    // Runs before the loop in both directions: the reader empties the list here, while the writer
    // does nothing.
    v.PrepararLista(lista);
    // The loop has no upper limit of its own. The writer ends it once i passes Count(), the reader
    // at the first number without a section.
    for (int i = 1;; ++i) {
        // Suffixes grow with depth: the second insurance record has "002", and its first
        // endorsement gets "002001". Passing the whole suffix to porItem is what lets nested lists
        // build unique section names.
        const std::string sufixo = sufixoPai + Indice(i);
        const std::string secao = std::string(nome) + sufixo;
        auto* item = v.ItemDaLista(lista, i, secao);
        if (!item) break;
        porItem(*item, secao, sufixo);
    }
}

template <class V, class ListaLacres>
void Lacres(V& v, std::string_view nome, const std::string& sufixoPai, ListaLacres& lista) {
    Repetido(v, nome, sufixoPai, lista,
             [&](auto& l, const std::string& s, const std::string&) { v.Campo(s, "nLacre", l.nLacre); });
}

template <class V, class Prop>
void Proprietario(V& v, const std::string& s, Prop& p) {
    // The same three fields are tested as in the rule stated for Tprop. An owner with only IE or
    // UF filled is not written.
    if (!v.Grupo(s, !p.CNPJCPF.empty() || !p.RNTRC.empty() || !p.xNome.empty())) return;
    v.Campo(s, "CNPJCPF", p.CNPJCPF);
    v.Campo(s, "RNTRC", p.RNTRC);
    v.Campo(s, "xNome", p.xNome);
    v.Campo(s, "IE", p.IE);
    v.Campo(s, "UF", p.UF);
    v.Campo(s, "tpProp", p.tpProp);
}

// Serves both places of the toll voucher. The caller gives different names for the group and its
// items, since with equal names the vouchers of the two layouts would share sections.
template <class V, class ValePed>
void ValePedagio(V& v, const std::string& s, const std::string& nomeDisp, ValePed& vale) {
    if (!v.Grupo(s, vale.disp.Count() > 0)) return;
    v.Campo(s, "categCombVeic", vale.categCombVeic);
    Repetido(v, nomeDisp, "", vale.disp, [&](auto& d, const std::string& sd, const std::string&) {
        v.Campo(sd, "CNPJForn", d.CNPJForn);
        v.Campo(sd, "CNPJPg", d.CNPJPg);
        v.Campo(sd, "nCompra", d.nCompra);
        v.Campo(sd, "vValePed", d.vValePed);
        v.Campo(sd, "tpValePed", d.tpValePed);
    });
}

template <class V, class M>
void Ide(V& v, M& m) {
    auto& i = m.Ide;
    const std::string s = "ide";
    v.Campo(s, "cUF", i.cUF);
    v.Campo(s, "tpAmb", i.tpAmb);
    v.Campo(s, "tpEmit", i.tpEmit);
    // ttNenhum means the element is absent, so no key is written for it.
    v.CampoOpcional(s, "tpTransp", i.tpTransp, TTransportadorMDFe::ttNenhum);
    v.Campo(s, "mod", i.modelo);
    v.Campo(s, "serie", i.serie);
    v.Campo(s, "nMDF", i.nMDF);
    v.Campo(s, "cMDF", i.cMDF);
    v.Campo(s, "cDV", i.cDV);
    // On reading, this assignment decides which transport group Percorrer visits next; a modal
    // with an unknown code leaves the previous value in charge.
    v.Campo(s, "modal", i.modal);
    v.Campo(s, "dhEmi", i.dhEmi);
    v.Campo(s, "tpEmis", i.tpEmis);
    v.Campo(s, "procEmi", i.procEmi);
    v.Campo(s, "verProc", i.verProc);
    v.Campo(s, "UFIni", i.UFIni);
    v.Campo(s, "UFFim", i.UFFim);
    v.Campo(s, "dhIniViagem", i.dhIniViagem);
    v.CampoOpcional(s, "indCanalVerde", i.indCanalVerde, TIndicador::tiNao);
    v.CampoOpcional(s, "indCarregaPosterior", i.indCarregaPosterior, TIndicador::tiNao);
    // The lists come after every key of "ide", because their sections close it for the writer.
    Repetido(v, "infMunCarrega", "", i.infMunCarrega, [&](auto& c, const std::string& sc, const std::string&) {
        v.Campo(sc, "cMunCarrega", c.cMunCarrega);
        v.Campo(sc, "xMunCarrega", c.xMunCarrega);
    });
    Repetido(v, "infPercurso", "", i.infPercurso,
             [&](auto& p, const std::string& sp, const std::string&) { v.Campo(sp, "UFPer", p.UFPer); });
}

template <class V, class M>
void Emitente(V& v, M& m) {
    auto& e = m.emit;
    v.Campo("emit", "CNPJCPF", e.CNPJCPF);
    v.Campo("emit", "IE", e.IE);
    v.Campo("emit", "xNome", e.xNome);
    v.Campo("emit", "xFant", e.xFant);
    // The address has a section of its own, not one nested under "emit", so from here on the
    // "emit" keys are finished.
    auto& d = e.enderEmit;
    const std::string s = "enderEmit";
    v.Campo(s, "xLgr", d.xLgr);
    v.Campo(s, "nro", d.nro);
    v.Campo(s, "xCpl", d.xCpl);
    v.Campo(s, "xBairro", d.xBairro);
    v.Campo(s, "cMun", d.cMun);
    v.Campo(s, "xMun", d.xMun);
    v.Campo(s, "CEP", d.CEP);
    v.Campo(s, "UF", d.UF);
    v.Campo(s, "fone", d.fone);
    v.Campo(s, "email", d.email);
}

template <class V, class Pag>
void Pagamento(V& v, const std::string& s, const std::string& sufixo, Pag& p) {
    v.Campo(s, "xNome", p.xNome);
    v.Campo(s, "CNPJCPF", p.CNPJCPF);
    v.Campo(s, "idEstrangeiro", p.idEstrangeiro);
    v.Campo(s, "vContrato", p.vContrato);
    // Written as a plain code, not as an optional one: the model's default is tiSim, so a tiNao
    // left out would turn into tiSim when read back.
    v.Campo(s, "indAltoDesemp", p.indAltoDesemp);
    v.Campo(s, "indPag", p.indPag);
    v.Campo(s, "vAdiant", p.vAdiant);
    v.Campo(s, "indAntecipaAdiant", p.indAntecipaAdiant);
    v.Campo(s, "tpAntecip", p.tpAntecip);
    // The bank data shares the payment's section, so it must be written before the Comp and
    // infPrazo sections start.
    v.Campo(s, "codBanco", p.infBanc.codBanco);
    v.Campo(s, "codAgencia", p.infBanc.codAgencia);
    v.Campo(s, "CNPJIPEF", p.infBanc.CNPJIPEF);
    v.Campo(s, "PIX", p.infBanc.PIX);
    Repetido(v, "Comp", sufixo, p.Comp, [&](auto& c, const std::string& sc, const std::string&) {
        v.Campo(sc, "tpComp", c.tpComp);
        v.Campo(sc, "vComp", c.vComp);
        v.Campo(sc, "xComp", c.xComp);
    });
    Repetido(v, "infPrazo", sufixo, p.infPrazo, [&](auto& pr, const std::string& sp, const std::string&) {
        v.Campo(sp, "nParcela", pr.nParcela);
        v.Campo(sp, "dVenc", pr.dVenc);
        v.Campo(sp, "vParcela", pr.vParcela);
    });
}

// Expects the same field names in both vehicle types. tpRod is left to the caller, as the trailer
// does not have it.
template <class V, class Veiculo>
void DadosVeiculo(V& v, const std::string& s, Veiculo& veic) {
    v.Campo(s, "cInt", veic.cInt);
    v.Campo(s, "placa", veic.placa);
    v.Campo(s, "RENAVAM", veic.RENAVAM);
    v.Campo(s, "tara", veic.tara);
    v.Campo(s, "capKG", veic.capKG);
    v.Campo(s, "capM3", veic.capM3);
    v.Campo(s, "tpCar", veic.tpCar);
    v.Campo(s, "UF", veic.UF);
}

template <class V, class M>
void Rodoviario(V& v, M& m) {
    auto& r = m.rodo;
    v.Campo("rodo", "RNTRC", r.RNTRC);
    v.Campo("rodo", "CIOT", r.CIOT);
    v.Campo("rodo", "codAgPorto", r.codAgPorto);
    // The voucher of the 1.00 layout gets the names valePedRodo and dispRodo; the 3.00 one below
    // uses valePed and disp.
    ValePedagio(v, "valePedRodo", "dispRodo", r.valePed);
    auto& a = r.infANTT;
    v.Campo("infANTT", "RNTRC", a.RNTRC);
    Repetido(v, "infCIOT", "", a.infCIOT, [&](auto& c, const std::string& s, const std::string&) {
        v.Campo(s, "CIOT", c.CIOT);
        v.Campo(s, "CNPJCPF", c.CNPJCPF);
    });
    Repetido(v, "infContratante", "", a.infContratante, [&](auto& c, const std::string& s, const std::string&) {
        v.Campo(s, "xNome", c.xNome);
        v.Campo(s, "CNPJCPF", c.CNPJCPF);
        v.Campo(s, "idEstrangeiro", c.idEstrangeiro);
        v.Campo(s, "NroContrato", c.infContrato.NroContrato);
        v.Campo(s, "vContratoGlobal", c.infContrato.vContratoGlobal);
    });
    ValePedagio(v, "valePed", "disp", a.valePed);
    // The suffix is passed on because a payment has lists of its own: the third instalment of
    // payment 2 is infPrazo002003.
    Repetido(v, "infPag", "", a.infPag,
             [&](auto& p, const std::string& s, const std::string& sufixo) { Pagamento(v, s, sufixo, p); });

    auto& t = r.veicTracao;
    DadosVeiculo(v, "veicTracao", t);
    // Follows DadosVeiculo directly so that it still falls in the open veicTracao section; after
    // the owner or the drivers it would reopen it.
    v.Campo("veicTracao", "tpRod", t.tpRod);
    Proprietario(v, "prop", t.prop);
    Repetido(v, "condutor", "", t.condutor, [&](auto& c, const std::string& s, const std::string&) {
        v.Campo(s, "xNome", c.xNome);
        v.Campo(s, "CPF", c.CPF);
    });
    Repetido(v, "veicReboque", "", r.veicReboque, [&](auto& reb, const std::string& s, const std::string& sufixo) {
        DadosVeiculo(v, s, reb);
        // The owner takes the trailer's suffix, propReboque002 for the second one, so it stays
        // apart from the tractor's "prop" and from the other trailers.
        Proprietario(v, "propReboque" + sufixo, reb.prop);
    });
    Lacres(v, "lacRodo", "", r.lacRodo);
}

template <class V, class M>
void Aereo(V& v, M& m) {
    auto& a = m.aereo;
    const std::string s = "aereo";
    v.Campo(s, "nac", a.nac);
    v.Campo(s, "matr", a.matr);
    v.Campo(s, "nVoo", a.nVoo);
    v.Campo(s, "cAerEmb", a.cAerEmb);
    v.Campo(s, "cAerDes", a.cAerDes);
    v.Campo(s, "dVoo", a.dVoo);
}

template <class V, class M>
void Aquaviario(V& v, M& m) {
    auto& a = m.aquav;
    const std::string s = "aquav";
    v.Campo(s, "CNPJAgeNav", a.CNPJAgeNav);
    v.Campo(s, "irin", a.irin);
    v.Campo(s, "tpEmb", a.tpEmb);
    v.Campo(s, "cEmbar", a.cEmbar);
    v.Campo(s, "xEmbar", a.xEmbar);
    // The key follows the layout's element name, "nViag", while the member is called nViagem.
    v.Campo(s, "nViag", a.nViagem);
    v.Campo(s, "cPrtEmb", a.cPrtEmb);
    v.Campo(s, "cPrtDest", a.cPrtDest);
    v.Campo(s, "prtTrans", a.prtTrans);
    // Uses the optional overload: an empty value writes no key, and a missing key leaves it empty
    // on a new model.
    v.Campo(s, "tpNav", a.tpNav);
    v.Campo(s, "MMSI", a.MMSI);
    Repetido(v, "infTermCarreg", "", a.infTermCarreg, [&](auto& t, const std::string& st, const std::string&) {
        v.Campo(st, "cTermCarreg", t.cTermCarreg);
        v.Campo(st, "xTermCarreg", t.xTermCarreg);
    });
    Repetido(v, "infTermDescarreg", "", a.infTermDescarreg, [&](auto& t, const std::string& st, const std::string&) {
        v.Campo(st, "cTermDescarreg", t.cTermDescarreg);
        v.Campo(st, "xTermDescarreg", t.xTermDescarreg);
    });
    Repetido(v, "infEmbComb", "", a.infEmbComb, [&](auto& e, const std::string& se, const std::string&) {
        v.Campo(se, "cEmbComb", e.cEmbComb);
        v.Campo(se, "xBalsa", e.xBalsa);
    });
    Repetido(v, "infUnidCargaVazia", "", a.infUnidCargaVazia, [&](auto& u, const std::string& su, const std::string&) {
        v.Campo(su, "idUnidCargaVazia", u.idUnidCargaVazia);
        v.Campo(su, "tpUnidCargaVazia", u.tpUnidCargaVazia);
    });
    Repetido(v, "infUnidTranspVazia", "", a.infUnidTranspVazia,
             [&](auto& u, const std::string& su, const std::string&) {
                 v.Campo(su, "idUnidTranspVazia", u.idUnidTranspVazia);
                 v.Campo(su, "tpUnidTranspVazia", u.tpUnidTranspVazia);
             });
}

template <class V, class M>
void Ferroviario(V& v, M& m) {
    auto& f = m.ferrov;
    const std::string s = "ferrov";
    v.Campo(s, "xPref", f.xPref);
    v.Campo(s, "dhTrem", f.dhTrem);
    v.Campo(s, "xOri", f.xOri);
    v.Campo(s, "xDest", f.xDest);
    v.Campo(s, "qVag", f.qVag);
    Repetido(v, "vag", "", f.vag, [&](auto& g, const std::string& sg, const std::string&) {
        v.Campo(sg, "pesoBC", g.pesoBC);
        v.Campo(sg, "pesoR", g.pesoR);
        v.Campo(sg, "tpVag", g.tpVag);
        v.Campo(sg, "serie", g.serie);
        v.Campo(sg, "nVag", g.nVag);
        v.Campo(sg, "nSeq", g.nSeq);
        v.Campo(sg, "TU", g.TU);
    });
}

// Unidades de transporte de um documento; `tipo` ("CTe", "NFe"...) separa as seções
// de documentos diferentes do mesmo município.
template <class V, class Unidades>
void UnidadesTransporte(V& v, const std::string& tipo, const std::string& sufixoDoc, Unidades& unidades) {
    // For the third city, its first CT-e and that document's second unit, the section is
    // infUnidTranspCTe003001002. Without the tag, unit 2 of the first NF-e in that city would have
    // the same name.
    Repetido(v, "infUnidTransp" + tipo, sufixoDoc, unidades, [&](auto& u, const std::string& s, const std::string& su) {
        v.Campo(s, "tpUnidTransp", u.tpUnidTransp);
        v.Campo(s, "idUnidTransp", u.idUnidTransp);
        v.Campo(s, "qtdRat", u.qtdRat);
        Lacres(v, "lacUnidTransp" + tipo, su, u.lacUnidTransp);
        Repetido(v, "infUnidCarga" + tipo, su, u.infUnidCarga,
                 [&](auto& c, const std::string& sc, const std::string& sx) {
                     v.Campo(sc, "tpUnidCarga", c.tpUnidCarga);
                     v.Campo(sc, "idUnidCarga", c.idUnidCarga);
                     v.Campo(sc, "qtdRat", c.qtdRat);
                     // The deepest level: the suffix now holds city, document, transport unit,
                     // cargo unit and seal, fifteen digits while each index has three.
                     Lacres(v, "lacUnidCarga" + tipo, sx, c.lacUnidCarga);
                 });
    });
}

template <class V, class Perigosos>
void ProdutosPerigosos(V& v, const std::string& tipo, const std::string& sufixoDoc, Perigosos& peri) {
    // Takes the same document tag as the transport units, as CT-e, NF-e and MDF-e number their
    // dangerous goods independently.
    Repetido(v, "peri" + tipo, sufixoDoc, peri, [&](auto& p, const std::string& s, const std::string&) {
        v.Campo(s, "nONU", p.nONU);
        v.Campo(s, "xNomeAE", p.xNomeAE);
        v.Campo(s, "xClaRisco", p.xClaRisco);
        v.Campo(s, "grEmb", p.grEmb);
        v.Campo(s, "qTotProd", p.qTotProd);
        v.Campo(s, "qVolTipo", p.qVolTipo);
    });
}

template <class V, class Municipio>
void DocumentosDoMunicipio(V& v, const std::string& sufixoMun, Municipio& mun) {
    Repetido(v, "infCTe", sufixoMun, mun.infCTe, [&](auto& d, const std::string& s, const std::string& sufixo) {
        v.Campo(s, "chCTe", d.chCTe);
        v.Campo(s, "SegCodBarra", d.SegCodBarra);
        v.Campo(s, "indReentrega", d.indReentrega);
        // Partial delivery has no section of its own, so its two values must precede the lists
        // that follow.
        v.Campo(s, "qtdTotal", d.infEntregaParcial.qtdTotal);
        v.Campo(s, "qtdParcial", d.infEntregaParcial.qtdParcial);
        v.Campo(s, "indPrestacaoParcial", d.indPrestacaoParcial);
        Repetido(v, "infNFePrestParcial", sufixo, d.infNFePrestParcial,
                 [&](auto& n, const std::string& sn, const std::string&) { v.Campo(sn, "chNFe", n.chNFe); });
        UnidadesTransporte(v, "CTe", sufixo, d.infUnidTransp);
        ProdutosPerigosos(v, "CTe", sufixo, d.peri);
    });
    Repetido(v, "infCT", sufixoMun, mun.infCT, [&](auto& d, const std::string& s, const std::string& sufixo) {
        v.Campo(s, "nCT", d.nCT);
        v.Campo(s, "serie", d.serie);
        v.Campo(s, "subser", d.subser);
        v.Campo(s, "dEmi", d.dEmi);
        v.Campo(s, "vCarga", d.vCarga);
        // The paper documents, CT and NF, have no dangerous goods list in the model, so only their
        // transport units are walked.
        UnidadesTransporte(v, "CT", sufixo, d.infUnidTransp);
    });
    Repetido(v, "infNFe", sufixoMun, mun.infNFe, [&](auto& d, const std::string& s, const std::string& sufixo) {
        v.Campo(s, "chNFe", d.chNFe);
        v.Campo(s, "SegCodBarra", d.SegCodBarra);
        v.Campo(s, "indReentrega", d.indReentrega);
        UnidadesTransporte(v, "NFe", sufixo, d.infUnidTransp);
        ProdutosPerigosos(v, "NFe", sufixo, d.peri);
    });
    Repetido(v, "infNF", sufixoMun, mun.infNF, [&](auto& d, const std::string& s, const std::string& sufixo) {
        v.Campo(s, "CNPJ", d.CNPJ);
        v.Campo(s, "UF", d.UF);
        v.Campo(s, "nNF", d.nNF);
        v.Campo(s, "serie", d.serie);
        v.Campo(s, "dEmi", d.dEmi);
        v.Campo(s, "vNF", d.vNF);
        v.Campo(s, "PIN", d.PIN);
        UnidadesTransporte(v, "NF", sufixo, d.infUnidTransp);
    });
    Repetido(v, "infMDFeTransp", sufixoMun, mun.infMDFeTransp,
             [&](auto& d, const std::string& s, const std::string& sufixo) {
                 v.Campo(s, "chMDFe", d.chMDFe);
                 v.Campo(s, "indReentrega", d.indReentrega);
                 UnidadesTransporte(v, "MDFe", sufixo, d.infUnidTransp);
                 ProdutosPerigosos(v, "MDFe", sufixo, d.peri);
             });
}

// The two places have the same type, so the section name passed in is all that keeps loading and
// unloading apart.
template <class V, class Local>
void LocalDaCarga(V& v, const std::string& s, Local& l) {
    v.Campo(s, "CEP", l.CEP);
    v.Campo(s, "latitude", l.latitude);
    v.Campo(s, "longitude", l.longitude);
}

template <class V, class M>
void DemaisGrupos(V& v, M& m) {
    Repetido(v, "seg", "", m.seg, [&](auto& g, const std::string& s, const std::string& sufixo) {
        v.Campo(s, "respSeg", g.respSeg);
        v.Campo(s, "CNPJCPF", g.CNPJCPF);
        v.Campo(s, "xSeg", g.xSeg);
        v.Campo(s, "CNPJ", g.CNPJ);
        v.Campo(s, "nApol", g.nApol);
        Repetido(v, "aver", sufixo, g.aver,
                 [&](auto& a, const std::string& sa, const std::string&) { v.Campo(sa, "nAver", a.nAver); });
    });
    auto& p = m.prodPred;
    // The group hangs on xProd when writing and on the [prodPred] section when reading. If that
    // section is missing, the two place sections are not read even if they are in the text.
    if (v.Grupo("prodPred", !p.xProd.empty())) {
        v.Campo("prodPred", "tpCarga", p.tpCarga);
        v.Campo("prodPred", "xProd", p.xProd);
        v.Campo("prodPred", "cEAN", p.cEAN);
        v.Campo("prodPred", "NCM", p.NCM);
        LocalDaCarga(v, "infLocalCarrega", p.infLocalCarrega);
        LocalDaCarga(v, "infLocalDescarrega", p.infLocalDescarrega);
    }
    auto& t = m.tot;
    v.Campo("tot", "qCTe", t.qCTe);
    v.Campo("tot", "qCT", t.qCT);
    v.Campo("tot", "qNFe", t.qNFe);
    v.Campo("tot", "qNF", t.qNF);
    v.Campo("tot", "qMDFe", t.qMDFe);
    v.Campo("tot", "vCarga", t.vCarga);
    v.Campo("tot", "cUnid", t.cUnid);
    v.Campo("tot", "qCarga", t.qCarga);
    Lacres(v, "lacres", "", m.lacres);
    Repetido(v, "autXML", "", m.autXML,
             [&](auto& a, const std::string& s, const std::string&) { v.Campo(s, "CNPJCPF", a.CNPJCPF); });
    v.Campo("infAdic", "infAdFisco", m.infAdic.infAdFisco);
    v.Campo("infAdic", "infCpl", m.infAdic.infCpl);
    auto& r = m.infRespTec;
    v.Campo("infRespTec", "CNPJ", r.CNPJ);
    v.Campo("infRespTec", "xContato", r.xContato);
    v.Campo("infRespTec", "email", r.email);
    v.Campo("infRespTec", "fone", r.fone);
    v.Campo("infRespTec", "idCSRT", r.idCSRT);
    v.Campo("infRespTec", "hashCSRT", r.hashCSRT);
    v.Campo("infSolicNFF", "xSolic", m.infSolicNFF.xSolic);
    auto& paa = m.infPAA;
    v.Campo("infPAA", "CNPJPAA", paa.CNPJPAA);
    v.Campo("infPAA", "SignatureValue", paa.SignatureValue);
    v.Campo("infPAA", "Modulus", paa.Modulus);
    v.Campo("infPAA", "Exponent", paa.Exponent);
    v.Campo("infMDFeSupl", "qrCodMDFe", m.infMDFeSupl.qrCodMDFe);
}

template <class V, class M>
void ProtocoloEAssinatura(V& v, M& m) {
    auto& p = m.procMDFe;
    // Either a protocol number or a status opens the group, so an unauthorised reply is also kept.
    if (v.Grupo("procMDFe", !p.nProt.empty() || p.cStat != 0)) {
        const std::string s = "procMDFe";
        v.Campo(s, "tpAmb", p.tpAmb);
        v.Campo(s, "verAplic", p.verAplic);
        v.Campo(s, "chMDFe", p.chMDFe);
        v.Campo(s, "dhRecbto", p.dhRecbto);
        // A key of its own, since the date format above has no room for the offset.
        v.Campo(s, "dhRecbtoFuso", p.dhRecbtoFuso);
        v.Campo(s, "nProt", p.nProt);
        v.Campo(s, "digVal", p.digVal);
        v.Campo(s, "cStat", p.cStat);
        v.Campo(s, "xMotivo", p.xMotivo);
        v.Campo(s, "cMsg", p.cMsg);
        v.Campo(s, "xMsg", p.xMsg);
        v.Campo(s, "Versao", p.Versao);
    }
    auto& a = m.signature;
    v.Campo("Signature", "URI", a.URI);
    v.Campo("Signature", "DigestValue", a.DigestValue);
    v.Campo("Signature", "SignatureValue", a.SignatureValue);
    v.Campo("Signature", "X509Certificate", a.X509Certificate);
}

// O roteiro único das duas direções, na ordem dos grupos do leiaute.
template <class V, class M>
void Percorrer(V& v, M& m) {
    v.Campo("infMDFe", "Id", m.infMDFe.Id);
    v.Campo("infMDFe", "versao", m.infMDFe.versao);
    Ide(v, m);
    Emitente(v, m);
    // Ide has just been walked, so on reading m.Ide.modal already holds the value from the text.
    // Moving the switch above that call would choose the group by the old value.
    switch (m.Ide.modal) {
        case TModalMDFe::moRodoviario:
            Rodoviario(v, m);
            break;
        case TModalMDFe::moAereo:
            Aereo(v, m);
            break;
        case TModalMDFe::moAquaviario:
            Aquaviario(v, m);
            break;
        case TModalMDFe::moFerroviario:
            Ferroviario(v, m);
            break;
    }
    Repetido(v, "infMunDescarga", "", m.infDoc.infMunDescarga,
             [&](auto& mun, const std::string& s, const std::string& sufixo) {
                 v.Campo(s, "cMunDescarga", mun.cMunDescarga);
                 v.Campo(s, "xMunDescarga", mun.xMunDescarga);
                 // Comes after the municipality's own keys, as it opens sections for the linked
                 // documents.
                 DocumentosDoMunicipio(v, sufixo, mun);
             });
    DemaisGrupos(v, m);
    ProtocoloEAssinatura(v, m);
}

}  // namespace

std::string GerarIniMDFe(const TMDFe& mdfe) {
    TEscritaIni escrita;
    // With a constant model, the templates deduce const references, so the walk cannot change it
    // while writing.
    Percorrer(escrita, mdfe);
    return escrita.Concluir();
}

void GerarIniMDFe(const TMDFe& mdfe, std::ostream& saida) {
    TEscritaIni escrita(&saida);
    Percorrer(escrita, mdfe);
    // Sends the last block; the returned text is empty here and dropped. A failed write is not
    // reported by this function, so the caller has to look at the state of saida.
    escrita.Concluir();
}

// Fills the given object and returns one alert for each value refused, or an empty list. Plain
// fields missing from the text keep what mdfe already held, so pass a new TMDFe when the result
// must reflect the text alone.
std::vector<std::string> LerIniMDFe(std::string_view texto, TMDFe& mdfe) {
    TLeituraIni leitura(texto);
    Percorrer(leitura, mdfe);
    // A member of a local object is not moved by itself on return; without std::move the list
    // would be copied.
    return std::move(leitura.Alertas);
}

}  // namespace lumo
