// O CNPJ (numérico e alfanumérico) e o CPF de ponta a ponta: validação, chave de acesso,
// escrita, leitura, máscara do DAMDFE e conferência com o certificado.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "document/ChaveAcesso.h"
#include "document/MDFeR.h"
#include "document/MDFeW.h"
#include "report/Formatacao.h"
#include "security/DFeSSL.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

struct CasoInscricao {
    const char* inscricao;
    const char* motivo;
    bool valida;
    const char* elemento;  // o do emitente no XML
    const char* mascara;   // no DAMDFE; nullptr quando não se imprime
    bool doCertificado;    // alfanumerico.pfx aceita assinar por ela
};

constexpr CasoInscricao kCasos[] = {
    {"LUMO7TRA000139", "alfanumérico", true, "CNPJ", "LU.MO7.TRA/0001-39", true},
    {"LU.MO7.TRA/0001-39", "alfanumérico com máscara", true, "CNPJ", "LU.MO7.TRA/0001-39", true},
    {"LUMO7TRA000210", "filial alfanumérica", true, "CNPJ", "LU.MO7.TRA/0002-10", true},
    {"12ABC34501DE35", "exemplo da Receita", true, "CNPJ", "12.ABC.345/01DE-35", false},
    {"12345678000195", "numérico de outra empresa", true, "CNPJ", "12.345.678/0001-95", false},
    {"lumo7tra000139", "letras minúsculas", false, "CNPJ", "lu.mo7.tra/0001-39", false},
    {"LUMO7TRA000138", "dígito errado", false, "CNPJ", "LU.MO7.TRA/0001-38", false},
    {"LUMO7TRA0001A9", "letra no dígito", false, "CNPJ", nullptr, false},
    {"52998224725", "CPF", true, "CPF", "529.982.247-25", true},
};

std::string Escrever(TMDFe& mdfe, std::vector<std::string>& alertas) {
    TMDFeW w(mdfe);
    w.VersaoDF = TVersaoMDFe::ve300;
    w.tpAmb = TkmrTipoAmbiente::taHomologacao;
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.GerarXml();
    alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

std::unique_ptr<TDFeSSL> CertificadoAlfanumerico() {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetArquivoPFX((std::filesystem::path(MDFE_CERTS_DIR) / "alfanumerico.pfx").string());
    ssl->SetSenha("senha123");
    return ssl;
}

TEST(Inscricoes, DaValidacaoAoCertificado) {
    const auto ssl = CertificadoAlfanumerico();
    ASSERT_EQ(ssl->CertCNPJ(), "LUMO7TRA000139");
    for (const auto& c : kCasos) {
        SCOPED_TRACE(c.motivo);
        const std::string limpo = SemMascara(c.inscricao);
        const bool cpf = std::string_view(c.elemento) == "CPF";
        EXPECT_EQ(cpf ? ValidarCPF(c.inscricao) : ValidarCNPJ(c.inscricao), c.valida);
        EXPECT_FALSE(cpf ? ValidarCNPJ(c.inscricao) : ValidarCPF(c.inscricao));

        const std::string chave =
            MontarChaveAcesso(41, TDataHora::Criar(2026, 12, 1), c.inscricao, 58, cpf ? 920 : 1, 10, 1, 12345678);
        EXPECT_EQ(ChaveAcessoValida(chave), c.valida) << chave;
        if (c.valida) {
            EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chave), limpo);
        }

        TMDFe mdfe;
        teste::PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
        mdfe.emit.CNPJCPF = c.inscricao;
        std::vector<std::string> alertas;
        const std::string xml = Escrever(mdfe, alertas);
        const std::string emitente = std::string("<emit><") + c.elemento + ">" + limpo + "</" + c.elemento + ">";
        EXPECT_NE(xml.find(emitente), std::string::npos) << xml.substr(0, 600);
        EXPECT_EQ(alertas.empty(), c.valida) << (alertas.empty() ? "" : alertas.front());
        if (c.valida) {
            EXPECT_NE(mdfe.infMDFe.Id.find(std::string(14 - limpo.size(), '0') + limpo), std::string::npos);
            TMDFe lido;
            TMDFeR leitor(lido);
            leitor.Leitor.SetArquivo(xml);
            leitor.LerXml();
            EXPECT_EQ(lido.emit.CNPJCPF, limpo);
            EXPECT_EQ(lido.infMDFe.Id, mdfe.infMDFe.Id);
        }

        if (c.mascara) {
            EXPECT_EQ(FormatarCNPJCPF(c.inscricao), c.mascara);
        }
        EXPECT_EQ(RotuloCNPJCPF(c.inscricao), cpf ? "CPF: " : "CNPJ: ");

        if (c.doCertificado) {
            EXPECT_NO_THROW(ssl->ValidarCNPJCertificado(c.inscricao));
        } else {
            EXPECT_THROW(ssl->ValidarCNPJCertificado(c.inscricao), ELumoDFeException);
        }
    }
}

}  // namespace
}  // namespace lumo
