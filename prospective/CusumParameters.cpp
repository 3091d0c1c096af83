/*
 * Reads k, h and sigma from three line edits. On bad input it warns through a dialog and returns
 * nothing; otherwise it returns the three numbers.
 */
#include "prospective/CusumParameters.h"

#include <QLineEdit>

#include "platform/Format.h"
#include "ui/Dialogs.h"

std::optional<CusumParameters> readCusumParameters(const QLineEdit* k, const QLineEdit* h, const QLineEdit* sigma) {
    const std::string typed[] = {k->text().toStdString(), h->text().toStdString(), sigma->text().toStdString()};
    const auto kValue = parseNumber(typed[0]);
    const auto hValue = parseNumber(typed[1]);
    const auto sigmaValue = parseNumber(typed[2]);
    if (!kValue || !hValue || !sigmaValue) {
        // The hint is built from the first field that fails to parse. For example, if k parses and
        // h does not, the hint is built from h's text, even when sigma also fails.
        dialogs().warning("Parameters are not properly input." +
                          decimalCommaHint(typed[!kValue ? 0 : !hValue ? 1 : 2]));
        return std::nullopt;
    }
    // Zero is accepted; only values below zero are refused.
    if (*kValue < 0.0 || *hValue < 0.0 || *sigmaValue < 0.0) {
        dialogs().warning("Parameters should be positive values.");
        return std::nullopt;
    }
    return CusumParameters{*kValue, *hValue, *sigmaValue};
}
