#include "SimNumberForm.h"

namespace vd {

namespace {
struct FormName { SimNumberForm form; const char* name; };
constexpr FormName kFormNames[] = {
    {SimNumberForm::Plain, "plain"}, {SimNumberForm::Sign, "sign"}, {SimNumberForm::Exponent, "exponent"},
    {SimNumberForm::Unit, "unit"},   {SimNumberForm::Current5, "current5"},
};
} // namespace

QByteArray formatSimNumber(double value, SimQuantity quantity, SimNumberForm form)
{
    if (value == 0.0)
        value = 0.0; // no "-0.0000"
    const QByteArray plain = QByteArray::number(value, 'f', 4);
    switch (form) {
    case SimNumberForm::Plain:
        break;
    case SimNumberForm::Sign:
        return value < 0.0 ? plain : '+' + plain;
    case SimNumberForm::Exponent:
        return QByteArray::number(value, 'E', 5);
    case SimNumberForm::Unit:
        return plain + (quantity == SimQuantity::Voltage ? 'V' : 'A');
    case SimNumberForm::Current5:
        if (quantity == SimQuantity::Current)
            return QByteArray::number(value, 'f', 5);
        break;
    }
    return plain;
}

bool simNumberFormFromName(const QString& name, SimNumberForm* form)
{
    for (const FormName& entry : kFormNames) {
        if (name.trimmed().compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            if (form)
                *form = entry.form;
            return true;
        }
    }
    return false;
}

QString simNumberFormName(SimNumberForm form)
{
    for (const FormName& entry : kFormNames) {
        if (entry.form == form)
            return QLatin1String(entry.name);
    }
    return QString();
}

} // namespace vd
