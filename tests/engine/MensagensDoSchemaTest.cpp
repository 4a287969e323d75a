// As recusas do schema ditas em português, com o rótulo do formulário: as mensagens reais
// da libxml2 para manifestos e eventos com campos errados.

#include "engine/MensagensDoSchema.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/Manifestos.h"
#include "engine/MotorDeTeste.h"
#include "support/Ferramentas.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

using teste::ErroDe;

class MensagensDoSchema : public teste::MotorDeTeste {};

TEST_F(MensagensDoSchema, CamposRecusadosDoManifesto) {
    const struct {
        const char* nome;
        std::function<void(TMDFe&)> estragar;
        const char* esperado;
    } casos[] = {
        {"placa", [](TMDFe& m) { m.rodo.veicTracao.placa = "AB12"; },
         "Placa veículo (placa): o valor 'AB12' não está no formato esperado."},
        {"observações longas", [](TMDFe& m) { m.infAdic.infCpl = std::string(5001, 'A'); },
         "Observacoes (infCpl): tem 5001 caracteres; o máximo é 5000."},
        {"UF", [](TMDFe& m) { m.Ide.UFFim = "XX"; }, "UF Fim (UFFim): o valor 'XX' não é um dos aceitos: AC, AL"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TManifesto& item = teste::CarregarRodoviario(motor);
        caso.estragar(item.MDFe());
        item.GerarXML();
        const std::string erro = ErroDe([&] { item.Validar(); });
        EXPECT_NE(erro.find(caso.esperado), std::string::npos) << erro;
        EXPECT_EQ(erro.find("[facet"), std::string::npos) << erro;
        EXPECT_EQ(erro.find("Element '"), std::string::npos) << erro;
    }
}

// As formas da libxml2 que os manifestos do programa não produzem, e a lista com códigos.
TEST(TraducaoDoSchema, FormasDaLibxml2) {
    const std::string ns = "Element '{http://www.portalfiscal.inf.br/mdfe}";
    const struct {
        std::string mensagem, esperado;
    } casos[] = {
        {ns + "xJust': [facet 'minLength'] The value 'curta' has a length of '5'; this underruns the allowed minimum "
              "length of '15'.",
         "Justificativa (xJust): tem 5 caractere(s); o mínimo é 15 (valor: 'curta')."},
        {ns + "infMunDescarga': Missing child element(s). Expected is ( {http://www.portalfiscal.inf.br/mdfe}"
              "cMunDescarga ).",
         "Campo infMunDescarga: falta preencher: cMunDescarga."},
        {ns + "infCTe': This element is not expected. Expected is one of ( {http://www.portalfiscal.inf.br/mdfe}"
              "cMunDescarga, {http://www.portalfiscal.inf.br/mdfe}xMunDescarga ).",
         "Campo infCTe: não é esperado neste lugar; esperado: cMunDescarga, xMunDescarga."},
        {ns + "infMDFe', attribute 'Id': [facet 'pattern'] The value 'MDFe12' is not accepted by the pattern "
              "'MDFe[0-9]{44}'.",
         "Atributo Id de infMDFe: o valor 'MDFe12' não está no formato esperado."},
        {ns + "qCarga': '1,5' is not a valid value of the atomic type "
              "'{http://www.portalfiscal.inf.br/mdfe}TDec_1104'.",
         "Peso Total Carga (qCarga): o valor '1,5' não é válido para este campo."},
        {"Uma mensagem que ninguém conhece.", "Uma mensagem que ninguém conhece."},
    };
    for (const auto& caso : casos) EXPECT_EQ(TraduzirErroDeSchema(caso.mensagem), caso.esperado);

    EXPECT_EQ(TraduzirErrosDeSchema("1839 - " + casos[3].mensagem + "\r\n --> 1871 - " + casos[1].mensagem),
              "1839 - " + casos[3].esperado + "\r\n --> 1871 - " + casos[1].esperado);
}

}  // namespace
}  // namespace lumo
