// Documentos adulterados a partir de uma amostra real assinada: o que a ferramenta lê,
// imprime, confere e valida é o que a assinatura cobre, ou o documento é recusado.

#include <gtest/gtest.h>

#include "ProcessoMdfe.h"
#include "support/Pdf.h"

namespace lumo {
namespace {

const char* const kAmostra =
    "samples/carbon8_mdfeProc_v300_signed_homolog_rejected611_31210323259427000104580260000000051876827167.xml";
constexpr const char* kRodo = "<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">";

std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    const auto pos = texto.find(de);
    EXPECT_NE(pos, std::string::npos) << de;
    if (pos != std::string::npos) texto.replace(pos, de.size(), para);
    return texto;
}

std::string ModalValido(const std::string& xml) {
    const auto inicio = xml.find(kRodo);
    return xml.substr(inicio, xml.find("</rodo>") + 7 - inicio);
}

struct TCaso {
    const char* nome;
    std::string (*adulterar)(const std::string&);
    bool assinaturaValida;  // a assinatura ainda cobre o que se lê
    bool modalValido;       // o modal que se lê passa no schema
    const char* placaLida;  // o que ler e o DAMDFE mostram
    const char* vCargaLida;
};

const TCaso kCasos[] = {
    {"comentario antes do campo",
     [](const std::string& x) {
         return Trocar(x, "<veicTracao><placa>", "<veicTracao><!--<placa>ZZZ9Z99</placa>--><placa>");
     },
     true, true, "ABC1011", "11.7"},
    {"copia valida do modal num comentario",
     [](const std::string& x) {
         const std::string invalido = Trocar(ModalValido(x), "<tara>1000</tara>", "<tara>abc</tara>");
         return Trocar(x, ModalValido(x), "<!--" + ModalValido(x) + "-->" + invalido);
     },
     false, false, "ABC1011", "11.7"},
    {"valor em CDATA",
     [](const std::string& x) { return Trocar(x, "<vCarga>11.70</vCarga>", "<vCarga><![CDATA[11.70]]></vCarga>"); },
     true, true, "ABC1011", "11.7"},
    // A instrução de processamento entra na forma canônica: a assinatura deixa de conferir,
    // e o leitor nunca a toma por conteúdo.
    {"instrucao de processamento",
     [](const std::string& x) {
         return Trocar(x, "<veicTracao><placa>", "<veicTracao><?x <placa>ZZZ9Z99</placa>?><placa>");
     },
     false, true, "ABC1011", "11.7"},
};

TEST_F(Mdfe, DocumentosAdulteradosConcordamComAAssinatura) {
    const fs::path amostra = teste::Fixture(kAmostra);
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(amostra);
    const std::string original = teste::LerArquivo(amostra);
    const fs::path config = Config([](TConfiguracoesMDFe&) {});
    const auto regrasOriginal = Rodar("regras " + Aspas(amostra) + " --config " + Aspas(config));
    ASSERT_EQ(Rodar("verificar " + Aspas(amostra)).codigo, 0);
    ASSERT_EQ(Rodar("validar " + Aspas(amostra) + " --schemas " + Aspas(schemas)).codigo, 0);

    for (const TCaso& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        const fs::path xml = Arquivo("adulterado.xml", caso.adulterar(original));

        EXPECT_EQ(Rodar("verificar " + Aspas(xml)).codigo, caso.assinaturaValida ? 0 : 1);
        const auto validar = Rodar("validar " + Aspas(xml) + " --schemas " + Aspas(schemas));
        EXPECT_EQ(validar.codigo, caso.modalValido ? 0 : 1) << validar.saida << validar.erros;

        const auto ler = Rodar("ler " + Aspas(xml));
        ASSERT_EQ(ler.codigo, 0) << ler.erros;
        const TIniTexto ini(ler.saida);
        EXPECT_EQ(ini.LerTexto("veicTracao", "placa"), caso.placaLida);
        EXPECT_EQ(ini.LerTexto("tot", "vCarga"), caso.vCargaLida);
        EXPECT_EQ(ler.saida.find("ZZZ9Z99"), std::string::npos);

        const auto regras = Rodar("regras " + Aspas(xml) + " --config " + Aspas(config));
        EXPECT_EQ(regras.codigo, regrasOriginal.codigo);
        EXPECT_EQ(regras.saida, regrasOriginal.saida);

        if (!teste::TemFerramentasPdf()) continue;
        const auto pdf = Rodar("pdf " + Aspas(xml) + " -o " + Aspas(pasta));
        ASSERT_EQ(pdf.codigo, 0) << pdf.erros;
        const std::string texto = teste::Compactado(teste::TextoPdf(pdf.saida.substr(0, pdf.saida.size() - 1)));
        EXPECT_NE(texto.find("ABC-1011"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("ZZZ"), std::string::npos);
    }
}

// Conteúdo posto fora do que a assinatura cobre: cada verbo recusa o documento (saída 1, o
// motivo na saída de erro). Formas do texto que o parser lê igual (Id com espaços, referência
// de caractere, fechamento com espaço, comentário antes da raiz): lidas como a assinatura as
// cobre, nada de forjado aparece.
TEST_F(Mdfe, GruposForaDoAssinadoRecusadosEFormasDoTextoLidasPeloParser) {
    const fs::path amostra = teste::Fixture(kAmostra);
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(amostra);
    const std::string original = teste::LerArquivo(amostra);
    const std::string forjado =
        "<emit><CNPJ>99999999000191</CNPJ><xNome>EMPRESA FORJADA</xNome></emit><infModal versaoModal=\"3.00\"><rodo>"
        "<veicTracao><placa>ZZZ9Z99</placa></veicTracao></rodo></infModal><tot><vCarga>99999.99</vCarga></tot>";
    const std::string infAdic = "<infAdic><infCpl>ZZZ9Z99 EMPRESA FORJADA</infCpl></infAdic>";
    const fs::path config = Config([](TConfiguracoesMDFe&) {});
    const std::string aoVerbo[] = {"verificar",
                                   "validar --schemas " + Aspas(schemas),
                                   "ler",
                                   "regras --config " + Aspas(config),
                                   "pdf -o " + Aspas(pasta),
                                   "assinar --pfx " + Aspas(Certificado("empresa.pfx"))};

    const std::pair<const char*, std::string> recusados[] = {
        {"grupos antes de MDFe", Trocar(original, "<MDFe xmlns=", forjado + "<MDFe xmlns=")},
        {"infAdic depois de MDFe", Trocar(original, "</MDFe>", "</MDFe>" + infAdic)},
        {"infAdic em MDFe fora de infMDFe", Trocar(original, "</infMDFe>", "</infMDFe>" + infAdic)},
        {"DOCTYPE com entidade",
         "<!DOCTYPE mdfeProc [<!ENTITY p \"ZZZ9Z99\">]>" + original.substr(original.find("<mdfeProc"))},
    };
    for (const auto& [nome, texto] : recusados) {
        const fs::path xml = Arquivo("recusado.xml", texto);
        for (const std::string& verbo : aoVerbo) {
            SCOPED_TRACE(std::string(nome) + ": " + verbo.substr(0, verbo.find(' ')));
            const auto r = Rodar(verbo.substr(0, verbo.find(' ')) + " " + Aspas(xml) +
                                     (verbo.find(' ') == std::string::npos ? "" : verbo.substr(verbo.find(' '))),
                                 "MDFE_CERT_SENHA=senha123");
            EXPECT_EQ(r.codigo, 1) << r.saida << r.erros;
            EXPECT_NE(r.erros.find("Documento recusado"), std::string::npos) << r.erros;
            EXPECT_EQ(r.saida.find("FORJADA"), std::string::npos);
        }
    }

    const std::string chave = "31210323259427000104580260000000051876827167";
    const std::pair<const char*, std::string> lidos[] = {
        {"Id com espacos", Trocar(original, "<infMDFe Id=\"", "<infMDFe Id = \"")},
        {"referencia de caractere", Trocar(original, "<placa>ABC1011</placa>", "<placa>ABC&#49;011</placa>")},
        {"fechamento com espaco", Trocar(original, "<placa>ABC1011</placa>", "<placa>ABC1011</placa >")},
        {"comentario antes da raiz", Trocar(original, "<mdfeProc", "<!--" + forjado + "--><mdfeProc")},
    };
    for (const auto& [nome, texto] : lidos) {
        SCOPED_TRACE(nome);
        const fs::path xml = Arquivo("lido.xml", texto);
        EXPECT_EQ(Rodar("verificar " + Aspas(xml)).codigo, 0);
        EXPECT_EQ(Rodar("validar " + Aspas(xml) + " --schemas " + Aspas(schemas)).codigo, 0);
        const auto ler = Rodar("ler " + Aspas(xml));
        ASSERT_EQ(ler.codigo, 0) << ler.erros;
        const TIniTexto ini(ler.saida);
        EXPECT_EQ(ini.LerTexto("veicTracao", "placa"), "ABC1011");
        EXPECT_EQ(ini.LerTexto("infMDFe", "Id"), "MDFe" + chave) << ler.saida.substr(0, 400);
        EXPECT_EQ(ler.saida.find("FORJADA"), std::string::npos);
    }
}

}  // namespace
}  // namespace lumo
