// O DAMDFE em PDF, lido de volta por pdftotext, pdfinfo e zbarimg.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QBuffer>
#include <QImage>

#include "RelatorioDeTeste.h"
#include "core/Excecoes.h"
#include "engine/Configuracoes.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "report/Formatacao.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using teste::Compactado;
using teste::TextoPdf;

// Renders manifests to PDF and reads the files back as text, word positions, page counts,
// metadata, images and barcodes, so the checks bear on what a reader of the sheet would get. A
// test takes a sample manifest, changes the fields it is about, sets options on the shared
// relatorio and calls Pdf(), which returns the path written. Options set on relatorio hold for the
// next Pdf() call in the same test, so loops set or reset them before rendering. Without
// NomeDocumento the file is named after the key, so a second render of the same key lands on the
// same path: read the first one before making the next.
class DAMDFe : public teste::RelatorioDeTeste {};

// The search resumes one character after the last match, not after its end, so matches may
// overlap. That matters for terms with a space on both sides: " 87654321 87654321 " counts 2,
// though both matches share the middle space. The term must not be empty, or every position would
// count.
int Ocorrencias(const std::string& texto, const std::string& trecho) {
    int n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

TEST_F(DAMDFe, TextosNosFormatosDoLeiaute) {
    auto mdfe = teste::Autorizado();
    // The Id is the key with "MDFe" in front; dropping four characters leaves the bare key used
    // for the file name and the barcode.
    const auto chave = mdfe.infMDFe.Id.substr(4);
    const auto arquivo = Pdf(mdfe);
    EXPECT_EQ(arquivo, (pasta / (chave + "-mdfe.pdf")).string());

    // The number, dates, CNPJ, postal code and weight are looked for as the reader sees them,
    // punctuation included, so a change in formatting fails here even when the right value is
    // printed.
    const auto texto = Compactado(TextoPdf(arquivo));
    for (const std::string& esperado : std::vector<std::string>{
             "DAMDFE", "000.001.234", "1 / 1", "05/03/2024 08:09:10", FormatarChave(chave), "CNPJ: 12.345.678/0001-95",
             "CEP: 80010-000", "TEL.: (41)3333-4444", "PESO TOTAL (Kg)", "12.500,5000", "MODAL RODOVIÁRIO DE CARGA",
             "ABC1D23 - PR", "XYZ9A87 - SC", "529.982.247-25", "141240000012345 05/03/2024 08:10:11",
             "Consulte em: " + std::string(teste::kPortal)})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;

    // The metadata mixes two styles: the number keeps its dots and nine digits, while the CNPJ
    // goes in as bare digits, unlike the punctuated form checked on the page.
    const auto meta = teste::MetadadosPdf(arquivo);
    EXPECT_NE(meta.find("Title:           DAMDFe - MDFe nº 000.001.234"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<pdf:Keywords>Número:000.001.234; Data de emissão: 05/03/2024; CNPJ: 12345678000195"
                        "</pdf:Keywords>"),
              std::string::npos)
        << meta;
}

// A folha deitada traz o mesmo conteúdo: os mesmos campos, a lista longa em mais páginas
// com o cabeçalho repetido, nada escrito sobre nada, e os códigos lidos de volta.
TEST_F(DAMDFe, PaisagemComOMesmoConteudoDoRetrato) {
    // The full sample brings the optional blocks (toll vouchers, insurance, contractors) that both
    // orientations must show.
    auto mdfe = teste::Autorizado();
    teste::PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    // Key, QR Code text and protocol of the authorised sample go in after the fill, so that the
    // fill cannot replace them and the barcodes read at the end have known values.
    mdfe.infMDFe.Id = teste::Autorizado().infMDFe.Id;
    mdfe.infMDFeSupl = teste::Autorizado().infMDFeSupl;
    mdfe.procMDFe = teste::Autorizado().procMDFe;
    // Number 1234 is what the header prints as 000.001.234, the text sought on each page below.
    mdfe.Ide.nMDF = 1234;
    auto& municipio = mdfe.infDoc.infMunDescarga.Items(0);
    // Three hundred extra keys push the list past one page. The last one is among the expected
    // texts, so a list cut short at a page end is noticed.
    for (int d = 1; d <= 300; ++d) municipio.infNFe.New().chNFe = teste::ChaveDeTeste(55, d);
    const auto chave = mdfe.infMDFe.Id.substr(4);
    std::vector<std::string> esperados = {"DAMDFE",
                                          FormatarChave(chave),
                                          "MODAL RODOVIÁRIO DE CARGA",
                                          "Veículo",
                                          "Condutor",
                                          "Vale Pedágio",
                                          "Responsável pelo Seguro",
                                          "Contratantes",
                                          "Relação dos Documentos Fiscais Eletrônicos",
                                          "Observação",
                                          FormatarChave(teste::ChaveDeTeste(55, 300))};
    // Names and CIOT numbers come from the manifest itself, so the check follows the sample if its
    // people or contractors change.
    for (const auto& c : mdfe.rodo.veicTracao.condutor) esperados.push_back(c.xNome);
    for (const auto& ct : mdfe.rodo.infANTT.infContratante) esperados.push_back(ct.xNome);
    for (const auto& ciot : mdfe.rodo.infANTT.infCIOT) esperados.push_back(ciot.CIOT);

    relatorio.TipoDAMDFe = TTipoDAMDFe::tiRetrato;
    // The portrait text is extracted before the landscape render, because both have the same key
    // and therefore the same file path.
    const auto retrato = Compactado(TextoPdf(Pdf(mdfe)));
    relatorio.TipoDAMDFe = TTipoDAMDFe::tiPaisagem;
    const auto arquivo = Pdf(mdfe);
    relatorio.TipoDAMDFe = TTipoDAMDFe::tiRetrato;
    const auto paisagem = Compactado(TextoPdf(arquivo));
    for (const auto& esperado : esperados) {
        EXPECT_NE(retrato.find(esperado), std::string::npos) << "retrato: " << esperado;
        EXPECT_NE(paisagem.find(esperado), std::string::npos) << "paisagem: " << esperado;
    }
    // A4 is 595 x 842 points upright; the wider side first shows that the page itself is
    // landscape, not just its content.
    EXPECT_NE(teste::MetadadosPdf(arquivo).find("842 x 595 pts (A4)"), std::string::npos);
    const int paginas = teste::PaginasPdf(arquivo);
    // With a single page the loop below would prove nothing about the repeated header, so the test
    // stops here.
    ASSERT_GE(paginas, 2);
    for (int p = 1; p <= paginas; ++p) {
        const auto texto = Compactado(TextoPdf(arquivo, p));
        EXPECT_NE(texto.find(std::to_string(p) + " / " + std::to_string(paginas)), std::string::npos) << p;
        EXPECT_NE(texto.find("000.001.234"), std::string::npos) << "cabeçalho na página " << p;
    }
    for (const auto& [a, b] : teste::PalavrasSobrepostas(arquivo))
        ADD_FAILURE() << "página " << a.pagina << ": \"" << a.texto << "\" sobre \"" << b.texto << "\"";
    // The matcher wants exactly these two codes in whatever order, so a barcode missing or read a
    // second time fails as well.
    EXPECT_THAT(teste::CodigosPdf(arquivo),
                ::testing::UnorderedElementsAre("QR-Code:" + mdfe.infMDFeSupl.qrCodMDFe, "CODE-128:" + chave));
}

// Three vehicles are printed, so the registration numbers must add up to three: 87654321 twice and
// 12345678 once.
TEST_F(DAMDFe, PlacasERntrcDeCadaVeiculo) {
    auto mdfe = teste::Autorizado();
    auto& semDono = mdfe.rodo.veicReboque.New();  // sem proprietário: vale o RNTRC de infANTT
    // The plate is given in lower case and expected as QWE4R56, so this also covers the change to
    // capitals.
    semDono.placa = "qwe4r56";
    semDono.UF = "RS";
    // A version of 0.0, as in a manifest where it was not filled in, must give the same result as
    // 3.00 and not fall into the old layout.
    for (const double versao : {3.00, 0.0}) {
        SCOPED_TRACE(versao);
        mdfe.infMDFe.versao = versao;
        const auto texto = Compactado(TextoPdf(Pdf(mdfe)));
        for (const char* placa : {"ABC1D23 - PR", "XYZ9A87 - SC", "QWE4R56 - RS"})
            EXPECT_NE(texto.find(placa), std::string::npos) << placa;
        // The spaces around the number make it match as a whole word, not as part of a longer run
        // of digits such as the key.
        EXPECT_EQ(Ocorrencias(texto, " 87654321 "), 2);
        EXPECT_EQ(Ocorrencias(texto, " 12345678 "), 1);
    }
    // Under version 1.00 the single 12345678 gives way to the number of the rodo group: 55554444
    // appears once and 12345678 not at all.
    mdfe.infMDFe.versao = 1.00;  // leiaute antigo: o RNTRC do grupo rodo
    mdfe.rodo.RNTRC = "55554444";
    const auto texto = Compactado(TextoPdf(Pdf(mdfe)));
    EXPECT_EQ(Ocorrencias(texto, " 55554444 "), 1);
    EXPECT_EQ(Ocorrencias(texto, " 12345678 "), 0);
}

TEST_F(DAMDFe, QuantidadeDeMDFeTrocaALegenda) {
    auto mdfe = teste::Autorizado();
    // The NF-e count stays at 7 in both rounds, so only qMDFe decides the caption: 0 shows "QTDE
    // NF-e", 2 shows "QTDE MDF-e", and the other caption must be gone each time.
    mdfe.tot.qNFe = 7;
    for (const int qMDFe : {0, 2}) {
        mdfe.tot.qMDFe = qMDFe;
        const auto texto = Compactado(TextoPdf(Pdf(mdfe)));
        EXPECT_EQ(texto.find("QTDE NF-e") != std::string::npos, qMDFe == 0) << qMDFe;
        EXPECT_EQ(texto.find("QTDE MDF-e") != std::string::npos, qMDFe == 2) << qMDFe;
    }
}

TEST_F(DAMDFe, ModalAquaviarioMostraEmbarcacaoETerminais) {
    auto mdfe = teste::Autorizado();
    // The waterway sample fills vessel and terminals, and the expected values are read from the
    // same manifest that is printed.
    teste::PreencherCompleto(mdfe, TModalMDFe::moAquaviario);
    mdfe.infMDFe.Id = "MDFe" + teste::ChaveDeTeste(58, 1234);
    const auto texto = Compactado(TextoPdf(Pdf(mdfe)));
    for (const std::string& esperado :
         {std::string("MODAL AQUAVIÁRIO DE CARGA"), std::string("Código da Embarcação"), mdfe.aquav.cEmbar,
          mdfe.aquav.xEmbar, std::string("Nome do Terminal de Carregamento"),
          mdfe.aquav.infTermCarreg.Items(0).xTermCarreg, std::string("Nome do Terminal de Descarregamento"),
          mdfe.aquav.infTermDescarreg.Items(0).xTermDescarreg})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
    // A block of the road modal must not leak into the waterway sheet.
    EXPECT_EQ(texto.find("Vale Pedágio"), std::string::npos);
}

// Each orientation goes through three renders of one manifest: digits-only key, key with letters,
// and no QR Code text. The bars are decoded from the PDF, so size and contrast on the page count
// too, not just the symbols.
TEST_F(DAMDFe, CodigosDeBarrasDecodificados) {
    for (const auto tipo : {TTipoDAMDFe::tiRetrato, TTipoDAMDFe::tiPaisagem}) {
        SCOPED_TRACE(tipo == TTipoDAMDFe::tiPaisagem ? "paisagem" : "retrato");
        relatorio.TipoDAMDFe = tipo;
        auto mdfe = teste::Autorizado();
        const auto codigos = teste::CodigosPdf(Pdf(mdfe));
        EXPECT_THAT(codigos, ::testing::UnorderedElementsAre("QR-Code:" + mdfe.infMDFeSupl.qrCodMDFe,
                                                             "CODE-128:" + mdfe.infMDFe.Id.substr(4)));
        // A chave do CNPJ alfanumérico, nos subconjuntos A e C, lida de volta inteira.
        const std::string alfanumerica = "41261212ABC34501DE35580010000000011104521013";
        // Only the Id changes, and the expected QR Code stays as it was: the bars come from the
        // Id, the QR Code from infMDFeSupl.
        mdfe.infMDFe.Id = "MDFe" + alfanumerica;
        EXPECT_THAT(
            teste::CodigosPdf(Pdf(mdfe)),
            ::testing::UnorderedElementsAre("QR-Code:" + mdfe.infMDFeSupl.qrCodMDFe, "CODE-128:" + alfanumerica));
        // Text made only of spaces counts as no QR Code: nothing is drawn for it, and the key's
        // bars must be the one code left.
        mdfe.infMDFeSupl.qrCodMDFe = "  ";
        EXPECT_THAT(teste::CodigosPdf(Pdf(mdfe)), ::testing::ElementsAre("CODE-128:" + alfanumerica));
    }
    relatorio.TipoDAMDFe = TTipoDAMDFe::tiRetrato;
}

TEST_F(DAMDFe, MarcasDaSituacao) {
    // A case changes the manifest, the report options or neither, since a state such as cancelled
    // can come from cStat or from an option. In presentes go the marks the sheet must show; the
    // others must be absent.
    struct Caso {
        const char* nome;
        std::function<void(TMDFe&, TLumoMDFeDAMDFeRL&)> ajustar;
        std::vector<std::string> presentes;
    };
    const std::string naoEnviado = "MDF-E NÃO ENVIADO PARA SEFAZ";
    const std::string homologacao = "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    const std::string rejeicao = "Rejeicao: Existe MDF-e nao encerrado";
    const Caso casos[] = {
        {"autorizado", [](TMDFe&, TLumoMDFeDAMDFeRL&) {}, {}},
        {"não enviado", [](TMDFe& m, TLumoMDFeDAMDFeRL&) { m.procMDFe = {}; }, {naoEnviado}},
        {"homologação",
         [](TMDFe& m, TLumoMDFeDAMDFeRL&) { m.Ide.tpAmb = TkmrTipoAmbiente::taHomologacao; },
         {homologacao}},
        {"cancelado pela situação", [](TMDFe& m, TLumoMDFeDAMDFeRL&) { m.procMDFe.cStat = 101; }, {"MDF-e CANCELADO"}},
        {"cancelado pela opção", [](TMDFe&, TLumoMDFeDAMDFeRL& r) { r.Cancelada = true; }, {"MDF-e CANCELADO"}},
        {"encerrado", [](TMDFe&, TLumoMDFeDAMDFeRL& r) { r.Encerrado = true; }, {"MDF-e ENCERRADO"}},
        {"denegado", [](TMDFe& m, TLumoMDFeDAMDFeRL&) { m.procMDFe.cStat = 110; }, {"MDF-e DENEGADO"}},
        {"rejeitado",
         [&](TMDFe& m, TLumoMDFeDAMDFeRL&) {
             // For a rejection the mark is not a fixed text but the reason in xMotivo, so the same
             // string serves as input and as expected output.
             m.procMDFe.cStat = 611;
             m.procMDFe.xMotivo = rejeicao;
         },
         {rejeicao}},
    };
    // Every known mark is checked in every case. An empty presentes, as for the authorised
    // manifest, thus asserts that none of the six appears.
    const std::vector<std::string> todas{naoEnviado,        homologacao,      "MDF-e CANCELADO",
                                         "MDF-e ENCERRADO", "MDF-e DENEGADO", rejeicao};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto mdfe = teste::Autorizado();
        // The manifest is new in each round but relatorio is not. Without this reset, the
        // Cancelada set by one case would still print its mark in the encerrado case after it.
        relatorio.Cancelada = relatorio.Encerrado = false;
        caso.ajustar(mdfe, relatorio);
        const auto texto = Compactado(TextoPdf(Pdf(mdfe)));
        for (const auto& marca : todas) {
            const bool esperada =
                std::find(caso.presentes.begin(), caso.presentes.end(), marca) != caso.presentes.end();
            EXPECT_EQ(texto.find(marca) != std::string::npos, esperada) << marca;
        }
    }
}

// As marcas ficam na sua faixa, claras e uma por linha: nenhuma palavra da página é desenhada
// sobre outra, e elas aparecem em toda página.
TEST_F(DAMDFe, MarcasNaoCobremTextoEVaoEmTodaPagina) {
    // Homologation and a long rejection reason together give two marks at once, the hardest case
    // for keeping them off the text and off each other.
    auto mdfe = teste::Autorizado();
    mdfe.Ide.tpAmb = TkmrTipoAmbiente::taHomologacao;
    mdfe.procMDFe.cStat = 611;
    // Only the protocol number is cleared; the rest of procMDFe stays, including its receipt time.
    // The sheet must therefore not print that time on its own, which the last check of the test
    // covers.
    mdfe.procMDFe.nProt.clear();
    mdfe.procMDFe.xMotivo =
        "Rejeicao: Existe MDF-e nao encerrado para esta placa, tipo de emitente e UF "
        "descarregamento [chMDFe Nao Encerrada:31210323259427000104580260000000041794425351]";
    mdfe.infAdic.infCpl = "Linha um da observação;Linha dois da observação;Linha três";
    auto& municipio = mdfe.infDoc.infMunDescarga.Items(0);
    // Four hundred keys ensure later pages, where the marks have to be repeated above the list.
    for (int d = 1; d <= 400; ++d) municipio.infNFe.New().chNFe = teste::ChaveDeTeste(55, d);
    const auto arquivo = Pdf(mdfe);
    const auto sobrepostas = teste::PalavrasSobrepostas(arquivo);
    // Each overlapping pair is reported by itself, with page and words, so one run shows all the
    // collisions.
    for (const auto& [a, b] : sobrepostas)
        ADD_FAILURE() << "página " << a.pagina << ": \"" << a.texto << "\" sobre \"" << b.texto << "\"";
    const int paginas = teste::PaginasPdf(arquivo);
    ASSERT_GE(paginas, 2);
    for (int p = 1; p <= paginas; ++p) {
        const auto texto = Compactado(TextoPdf(arquivo, p));
        EXPECT_NE(texto.find("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), std::string::npos) << p;
        // Only the start of the reason is sought, because the full text is long enough to be
        // broken or shortened.
        EXPECT_NE(texto.find("Rejeicao: Existe MDF-e nao encerrado"), std::string::npos) << p;
        EXPECT_TRUE(teste::TemAMarcaDePrevia(TextoPdf(arquivo, p))) << p;  // sem autorização
    }
    // Recusado, sem autorização: nada sob "Protocolo de autorização de uso".
    const auto primeira = Compactado(TextoPdf(arquivo, 1));
    // The time sought is that of the receipt, 08:10:11; the emission time is 08:09:10, so a match
    // could not come from the header.
    EXPECT_EQ(primeira.find("05/03/2024 08:10:11"), std::string::npos) << primeira;
}

// Só o que a autoridade não autorizou sai como prévia: o autorizado e o de contingência
// (que vale até ser transmitido) saem sem a marca.
TEST_F(DAMDFe, PreviaSemAutorizacaoMarcadaDeUmLadoAOutro) {
    // Unsent and contingency both have an empty procMDFe and differ only in tpEmis, which shows
    // that a missing protocol alone does not decide the preview mark.
    const struct {
        const char* nome;
        std::function<void(TMDFe&)> ajustar;
        bool marcada;
    } casos[] = {
        {"autorizado", [](TMDFe&) {}, false},
        {"não enviado", [](TMDFe& m) { m.procMDFe = {}; }, true},
        {"recusado",
         [](TMDFe& m) {
             // The protocol number goes away together with the new status, as a refused manifest
             // has none.
             m.procMDFe.nProt.clear();
             m.procMDFe.cStat = 611;
         },
         true},
        {"contingência",
         [](TMDFe& m) {
             m.procMDFe = {};
             m.Ide.tpEmis = TkmrTipoEmissao::teContingencia;
         },
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto mdfe = teste::Autorizado();
        caso.ajustar(mdfe);
        const auto arquivo = Pdf(mdfe);
        EXPECT_EQ(teste::TemAMarcaDePrevia(TextoPdf(arquivo)), caso.marcada);
        // A marca cruza a página em diagonal: fora do texto horizontal, presente no todo.
        if (caso.marcada) {
            for (const auto& p : teste::PalavrasPdf(arquivo)) EXPECT_NE(p.texto, "PRÉ-VISUALIZAÇÃO");
        }
    }
}

// Uma observação longa sai inteira: o que não cabe no quadro continua adiante.
TEST_F(DAMDFe, ObservacaoLongaSaiInteira) {
    // The words are numbered so that a loss at the start, in the middle or at the end of the note
    // can be told apart, and the final marker shows that nothing was cut after word 400.
    auto mdfe = teste::Autorizado();
    std::string infCpl;
    for (int i = 1; i <= 400; ++i) infCpl += "palavra" + std::to_string(i) + " ";
    mdfe.infAdic.infCpl = infCpl + "FIM-DA-OBSERVACAO";
    mdfe.infAdic.infAdFisco = "Nota do fisco";
    const auto arquivo = Pdf(mdfe);
    const auto texto = Compactado(TextoPdf(arquivo));
    EXPECT_NE(texto.find("Informações de interesse do Fisco: Nota do fisco"), std::string::npos);
    // The space after each number keeps "palavra1 " from matching palavra10 or palavra100. The
    // last term is the title of the continued block, which proves that the note really overflowed
    // its frame.
    for (const char* trecho :
         {"palavra1 ", "palavra200 ", "palavra400 ", "FIM-DA-OBSERVACAO", "Observação (continuação)"})
        EXPECT_NE(texto.find(trecho), std::string::npos) << trecho;
    EXPECT_TRUE(teste::PalavrasSobrepostas(arquivo).empty());
}

// Blocos que o leiaute atual traz além do rodoviário básico.
TEST_F(DAMDFe, ValoresCiotAverbacoesEModaisAereoEFerroviario) {
    auto mdfe = teste::Autorizado();
    // The amount 98765.43 must come out as 98.765,43, with a dot for thousands and a comma for
    // decimals.
    mdfe.tot.vCarga = 98765.43;
    const auto arquivo = Pdf(mdfe);
    auto texto = Compactado(TextoPdf(arquivo));
    for (const char* esperado : {"VALOR TOTAL (R$)", "98.765,43", "CIOT", "123456789012", "Valor (R$)", "123,45",
                                 "Averbações do Seguro", "AV-1", "Responsável pelo Seguro - ", "Contratantes",
                                 "11.222.333/0001-81", "Contratante SA", "CT-1", "5.000,00", "AR123456", "Foreign Ltd"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
    EXPECT_TRUE(teste::PalavrasSobrepostas(arquivo).empty());

    // With insurance present the title was found above with a dash and more text after it. With
    // the list empty the title must remain, but without the dash.
    mdfe.seg.Clear();  // sem seguro, o título não termina em traço
    texto = Compactado(TextoPdf(Pdf(mdfe)));
    EXPECT_NE(texto.find("Responsável pelo Seguro"), std::string::npos);
    EXPECT_EQ(texto.find("Responsável pelo Seguro -"), std::string::npos);

    const struct {
        TModalMDFe modal;
        std::vector<std::string> esperados;
    } modais[] = {
        {TModalMDFe::moAereo,
         {"MODAL AÉREO DE CARGA", "Matrícula da Aeronave", "ABCDE", "AB1234", "SBCT", "SBGR", "16/01/2025"}},
        {TModalMDFe::moFerroviario,
         {"MODAL FERROVIÁRIO DE CARGA", "Prefixo do Trem", "PREF1", "CTB", "PNG", "1234", "50,500", "49,250", "HFE"}},
    };
    for (const auto& m : modais) {
        // A new manifest per modal keeps fields of the previous one from being found by chance.
        TMDFe outro;
        teste::PreencherCompleto(outro, m.modal);
        // The filled sample takes over the key of the authorised manifest, so its PDF overwrites
        // the earlier one; that text has already been read.
        outro.infMDFe.Id = mdfe.infMDFe.Id;
        texto = Compactado(TextoPdf(Pdf(outro)));
        for (const auto& esperado : m.esperados) EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
    }
}

// Sem geração (formulário pré-impresso): nenhuma moldura nem linha, e o valor total some;
// o resto do texto sai igual.
TEST_F(DAMDFe, SemGeracaoTiraBordasEValores) {
    auto mdfe = teste::Autorizado();
    mdfe.tot.vCarga = 98765.43;
    const auto normal = Pdf(mdfe);
    // This baseline shows that TracosPdf does see the frames of a normal sheet; without it, the
    // zero expected below could just mean that it finds nothing.
    EXPECT_GT(teste::TracosPdf(normal), 20);
    // Read now, because the next render has the same key and replaces the file.
    const auto textoNormal = Compactado(TextoPdf(normal));
    EXPECT_NE(textoNormal.find("98.765,43"), std::string::npos);

    relatorio.TipoDAMDFe = TTipoDAMDFe::tiSemGeracao;
    const auto semGeracao = Pdf(mdfe);
    EXPECT_EQ(teste::TracosPdf(semGeracao), 0);
    const auto texto = Compactado(TextoPdf(semGeracao));
    // Only the amount goes: its caption "VALOR TOTAL (R$)" stays, and so do the weight and the
    // plate.
    EXPECT_EQ(texto.find("98.765,43"), std::string::npos);
    for (const char* esperado : {"VALOR TOTAL (R$)", "PESO TOTAL (Kg)", "12.500,5000", "ABC1D23 - PR"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
}

// A chave formatada cabe na sua caixa (até a margem direita da folha).
TEST_F(DAMDFe, ChaveCabeNaCaixa) {
    auto mdfe = teste::Autorizado();
    // Only the last group of the formatted key is looked up, as it is the one that would run over
    // the right edge first.
    const auto grupos = Compactado(FormatarChave(mdfe.infMDFe.Id.substr(4)));
    const auto palavras = teste::PalavrasPdf(Pdf(mdfe));
    const auto ultimo = grupos.substr(grupos.rfind(' ') + 1);
    const auto achada =
        std::find_if(palavras.begin(), palavras.end(), [&](const auto& p) { return p.texto == ultimo; });
    ASSERT_NE(achada, palavras.end());
    // Positions are in points, 72 to the inch of 25.4 mm. The 5.1 mm margin is about 14.5 points,
    // so the last group must end by about 580.5 on a page 595 wide.
    EXPECT_LE(achada->xMax, 595.0 - 5.1 / 25.4 * 72);
}

// Em contingência, sem ter ido à autoridade: o aviso com o prazo no lugar do protocolo, a
// relação dos documentos mesmo com a opção desligada (o fiscal não os acha na autoridade), e
// nem "não enviado" nem a marca de prévia. Autorizado depois, a reimpressão não tem o aviso.
TEST_F(DAMDFe, ContingenciaSemProtocoloMostraPrazoEDocumentos) {
    auto mdfe = teste::Autorizado();
    // The protocol is kept aside so that the same manifest can be authorised later in the test.
    const auto autorizado = mdfe.procMDFe;
    mdfe.Ide.tpEmis = TkmrTipoEmissao::teContingencia;
    mdfe.procMDFe = {};
    // The document list is switched off on purpose: finding the CT-e key in the first print then
    // shows that contingency overrides the option.
    relatorio.ImprimeDadosExtras.erase(TDadoExtraDAMDFe::deRelacaoDFe);
    const std::string aviso = "EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão";
    const std::string chave = Compactado(FormatarChave(mdfe.infDoc.infMunDescarga.Items(0).infCTe.Items(0).chCTe));
    const auto pdf = Pdf(mdfe);
    const auto texto = Compactado(TextoPdf(pdf));
    // The time in brackets is the emission, 05/03/2024 08:09 without seconds, from which the 168
    // hours (seven days) run; it is not the end of the term.
    EXPECT_NE(texto.find(aviso + " (05/03/2024 08:09)"), std::string::npos) << texto;
    EXPECT_NE(texto.find(chave), std::string::npos) << texto;
    EXPECT_EQ(texto.find("NÃO ENVIADO"), std::string::npos) << texto;
    EXPECT_FALSE(teste::TemAMarcaDePrevia(TextoPdf(pdf)));

    // Only the protocol comes back, while tpEmis still says contingency. The notice must go, and
    // the list goes too, since the option is still off.
    mdfe.procMDFe = autorizado;
    const auto reimpresso = Compactado(TextoPdf(Pdf(mdfe)));
    EXPECT_EQ(reimpresso.find(aviso), std::string::npos);
    EXPECT_EQ(reimpresso.find(chave), std::string::npos);
    EXPECT_NE(reimpresso.find(autorizado.nProt), std::string::npos);
    relatorio.ImprimeDadosExtras.insert(TDadoExtraDAMDFe::deRelacaoDFe);
}

// Three cities with 200 documents each, 600 keys in all, check paging: nothing lost, nothing
// repeated, and the first-page blocks printed once.
TEST_F(DAMDFe, MuitosDocumentosEmVariasPaginas) {
    auto mdfe = teste::Autorizado();
    // The unit also changes the caption of the weight, from "PESO TOTAL (Kg)" to "PESO TOTAL
    // (Ton)", sought on the first page below.
    mdfe.tot.cUnid = TUnidMed::uTON;
    auto& municipios = mdfe.infDoc.infMunDescarga;
    municipios.Clear();
    std::vector<std::string> chaves;
    for (int m = 1; m <= 3; ++m) {
        auto& municipio = municipios.New();
        municipio.cMunDescarga = teste::kSaoPaulo;
        municipio.xMunDescarga = "CIDADE " + std::to_string(m);
        for (int d = 1; d <= 200; ++d) {
            // The city number times 1000 keeps the ranges apart (1001 to 1200, 2001 to 2200, 3001
            // to 3200), so each key is unique and can be counted.
            chaves.push_back(teste::ChaveDeTeste(55, m * 1000 + d));
            municipio.infNFe.New().chNFe = chaves.back();
        }
    }
    relatorio.ExibirMunicipioDescarregamento = true;
    const auto arquivo = Pdf(mdfe);
    const int paginas = teste::PaginasPdf(arquivo);
    ASSERT_GE(paginas, 3);
    for (int p = 1; p <= paginas; ++p) {
        SCOPED_TRACE(p);
        const auto texto = Compactado(TextoPdf(arquivo, p));
        EXPECT_NE(texto.find("000.001.234"), std::string::npos);
        EXPECT_NE(texto.find(std::to_string(p) + " / " + std::to_string(paginas)), std::string::npos);
        EXPECT_NE(texto.find("Relação dos Documentos Fiscais Eletrônicos"), std::string::npos);
        // The comparison with p == 1 works both ways: these blocks must be on the first page and
        // must not return on the following ones.
        for (const char* primeiraPagina : {"PESO TOTAL (Ton)", "Veículo", "Observação", "DATA / HORA DA IMPRESSÃO"})
            EXPECT_EQ(texto.find(primeiraPagina) != std::string::npos, p == 1) << primeiraPagina;
    }
    const auto texto = Compactado(TextoPdf(arquivo));
    // Exactly one occurrence: zero would mean a document dropped at a page turn, two a document
    // printed again on the next page.
    for (const auto& chave : chaves) EXPECT_EQ(Ocorrencias(texto, FormatarChave(chave)), 1) << chave;
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(Ocorrencias(texto, "Município de Descarregamento: CIDADE " + std::to_string(m)), 1);
}

TEST_F(DAMDFe, TresDocumentosDuasLinhasSemTituloDoMunicipio) {
    auto mdfe = teste::Autorizado();
    auto& municipio = mdfe.infDoc.infMunDescarga.Items(0);
    // The sample's own documents are removed so that only the three keys below fill the list.
    municipio.infCTe.Clear();
    municipio.infNFe.Clear();
    municipio.infMDFeTransp.Clear();
    const auto c1 = teste::ChaveDeTeste(55, 1), c2 = teste::ChaveDeTeste(55, 2), c3 = teste::ChaveDeTeste(55, 3);
    for (const auto& c : {c1, c2, c3}) municipio.infNFe.New().chNFe = c;
    std::istringstream linhas(teste::LeiautePdf(Pdf(mdfe)));
    std::vector<std::string> comChave;
    // Lines are picked by the first 30 characters of the formatted key, which the three keys
    // share. Two documents fit on a line, so three give two lines: the first with c1 and c2, the
    // second with c3 alone.
    for (std::string linha; std::getline(linhas, linha);)
        if (linha.find(FormatarChave(c1).substr(0, 30)) != std::string::npos) comChave.push_back(Compactado(linha));
    ASSERT_EQ(comChave.size(), 2u);
    EXPECT_EQ(comChave[0], Compactado("NF-e " + FormatarChave(c1) + " NF-e " + FormatarChave(c2)));
    EXPECT_EQ(comChave[1], Compactado("NF-e " + FormatarChave(c3)));
    // ExibirMunicipioDescarregamento was not turned on here, so the city title stays out.
    // ArquivoPDF() gives the file of the last print.
    EXPECT_EQ(TextoPdf(relatorio.ArquivoPDF()).find("Município de Descarregamento"), std::string::npos);
}

TEST_F(DAMDFe, LogoDeArquivoOuDosProprioBytes) {
    QImage logo(60, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const auto arquivo = pasta / "logo.png";
    ASSERT_TRUE(logo.save(QString::fromStdString(arquivo.string())));
    // The same picture is encoded as PNG in memory, to be passed as the value of Logo in place of
    // a path.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    auto mdfe = teste::Autorizado();
    // Sem logo: o QR Code e o Code 128.
    const std::pair<std::string, int> casos[] = {{"", 2},
                                                 {arquivo.string(), 3},
                                                 {bytes.toStdString(), 3},
                                                 {(pasta / "falta.png").string(), 2},
                                                 {"não é imagem", 2}};
    for (const auto& [valor, imagens] : casos) {
        // Logo takes a path or the image bytes. A missing file and a text that is no image must
        // both print the sheet without a logo, with two images and no error.
        relatorio.Logo = valor;
        const auto pdf = Pdf(mdfe);
        EXPECT_EQ(teste::ImagensPdf(pdf), imagens) << valor.substr(0, 40);
        EXPECT_NE(TextoPdf(pdf).find("Transportes Lumo Ltda"), std::string::npos);
    }
    relatorio.Logo = arquivo.string();
    // The expanded logo takes the place of the issuer's data: there are still three images, but
    // the company name is no longer printed.
    relatorio.ExpandeLogoMarca = true;
    const auto pdf = Pdf(mdfe);
    EXPECT_EQ(teste::ImagensPdf(pdf), 3);
    EXPECT_EQ(TextoPdf(pdf).find("Transportes Lumo Ltda"), std::string::npos);
}

TEST_F(DAMDFe, PastaPelaRegraDoMotor) {
    TLumoMDFe motor;
    relatorio.SetLumoMDFe(&motor);
    // Together these settings give the folder under pasta: first the issuer's CNPJ, then the year,
    // which is 2024 because the manifest was issued on 05/03/2024.
    motor.Configuracoes().Arquivos().SepararPorCNPJ = true;
    motor.Configuracoes().Arquivos().EmissaoPathMDFe = true;
    motor.Configuracoes().Arquivos().SepararPorAno = true;
    auto& item = motor.Manifestos().Add();
    item.MDFe() = teste::Autorizado();
    relatorio.UsaSeparadorPathPDF = true;
    // Called without a manifest, it prints the one loaded in the engine.
    relatorio.ImprimirDAMDFePDF();
    const fs::path esperado = pasta / teste::kCNPJEmitente / "2024" / (item.MDFe().infMDFe.Id.substr(4) + "-mdfe.pdf");
    // Both paths are normalised first, so a doubled separator or a "." does not count as a
    // difference.
    EXPECT_EQ(fs::path(relatorio.ArquivoPDF()).lexically_normal(), esperado.lexically_normal());
    EXPECT_TRUE(fs::exists(esperado));
}

TEST_F(DAMDFe, NomeEPastaDoArquivo) {
    auto mdfe = teste::Autorizado();
    // A bare name goes into the report's folder and gains the .pdf extension.
    relatorio.NomeDocumento = "viagem";
    EXPECT_EQ(Pdf(mdfe), (pasta / "viagem.pdf").string());
    // A name with its own folder and extension is used as it stands: ".PDF" in capitals is
    // recognised and no second extension is added.
    relatorio.NomeDocumento = (pasta / "outra" / "viagem.PDF").string();
    fs::create_directories(pasta / "outra");
    EXPECT_EQ(Pdf(mdfe), relatorio.NomeDocumento);
    EXPECT_TRUE(fs::exists(relatorio.NomeDocumento));

    relatorio.NomeDocumento.clear();
    const auto arquivo = pasta / "arquivo";
    // The temporary stream closes at the end of the statement, leaving a regular file where a
    // parent folder would be needed, so the folder "sub" cannot be created under it.
    std::ofstream(arquivo) << "x";
    relatorio.SetPathPDF((arquivo / "sub").string());
    try {
        Pdf(mdfe);
        // Reached only if no exception was thrown; the message below must then match in full, path
        // included.
        FAIL() << "gravou sob um arquivo";
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(),
                     ("Erro ao gerar PDF. Diretório: " + (arquivo / "sub").string() + " não pode ser criado").c_str());
    }
}

TEST_F(DAMDFe, FluxoRecebeOPdf) {
    auto mdfe = teste::Autorizado();
    std::ostringstream saida;
    // The PDF goes to the stream given and is saved by the test itself, since the text reader
    // works on a file.
    relatorio.ImprimirDAMDFePDF(saida, &mdfe);
    const auto arquivo = pasta / "fluxo.pdf";
    // Binary mode keeps the bytes as they are; newline translation on Windows would damage the
    // PDF.
    std::ofstream(arquivo, std::ios::binary) << saida.str();
    EXPECT_TRUE(saida.str().starts_with("%PDF-"));
    EXPECT_NE(Compactado(TextoPdf(arquivo.string())).find("000.001.234"), std::string::npos);
}

}  // namespace
}  // namespace lumo
