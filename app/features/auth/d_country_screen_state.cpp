/*
 * Filters the shared country catalogue for a picker and keeps the pick apart from the rows on
 * show. The state and its list model hold pointers to the entries of countriesList(), so those
 * entries must stay in place while the picker lives. A search swaps the model's rows and leaves
 * the pick alone. A pick is set in the state first, then passed to the model, which marks the row.
 * confirm() is the way out: it gives the pick to DAuthController, then goes back.
 */
#include "d_country_screen_state.h"

#include "core/routes/navigator.h"
#include "d_auth_controller.h"
#include "di/service_registry.h"

namespace merdiva {

namespace {

QString text(const std::optional<std::string> &field)
{
    return QString::fromStdString(field.value_or(std::string()));
}

std::vector<const Country *> wholeCatalogue()
{
    std::vector<const Country *> rows;
    rows.reserve(countriesList().size());
    // Bound by reference, so the stored address is the catalogue entry's own and not that of a
    // loop copy.
    for (const Country &country : countriesList())
        rows.push_back(&country);
    return rows;
}

} // namespace

int CountryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const Country *CountryListModel::row(int index) const
{
    // An invalid QModelIndex has row -1 and also ends here as null, which data() relies on.
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)] : nullptr;
}

QVariant CountryListModel::data(const QModelIndex &index, int role) const
{
    const Country *country = row(index.row());
    if (country == nullptr)
        return {};
    switch (role) {
    case TitleRole:
        return text(m_arabic ? country->arabicName : country->name);
    case DialCodeRole:
        return text(country->dialCode);
    case FlagRole:
        return text(country->code).toLower();
    case PickedRole:
        // Matched by country code, the same test pick() uses to tell a second click on the picked
        // country.
        return m_picked != nullptr && m_picked->code == country->code;
    default:
        return {};
    }
}

QHash<int, QByteArray> CountryListModel::roleNames() const
{
    return {
        { TitleRole, "title" },
        { DialCodeRole, "dialCode" },
        { FlagRole, "flag" },
        { PickedRole, "picked" },
    };
}

void CountryListModel::replace(std::vector<const Country *> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CountryListModel::setArabic(bool arabic)
{
    if (m_arabic == arabic)
        return;
    m_arabic = arabic;
    // With no rows the last index would be row -1, so nothing is announced. Only the titles depend
    // on the language.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { TitleRole });
}

void CountryListModel::setPicked(const Country *picked)
{
    m_picked = picked;
    // Every row is announced because two may change at once: the old pick loses its mark and the
    // new one gains it.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { PickedRole });
}

DCountryScreenState::DCountryScreenState(QObject *parent)
    : QObject(parent)
{
    // The model starts with Arabic titles and the locale with "ar", so the two agree without a
    // call to setArabic().
    m_filteredCountries.replace(wholeCatalogue());
}

void DCountryScreenState::setLocale(const QString &locale)
{
    if (m_locale == locale)
        return;
    m_locale = locale;
    // Only exactly "ar" gives Arabic titles; a value such as "ar_AE" gives the other names.
    m_filteredCountries.setArabic(locale == QLatin1String("ar"));
    Q_EMIT localeChanged();
}

void DCountryScreenState::search(const QString &text)
{
    // Blank text trims to an empty query, which every string contains, so clearing the search
    // brings back the whole catalogue.
    const QString query = text.trimmed().toLower();
    std::vector<const Country *> rows;
    for (const Country &country : countriesList()) {
        if (QString::fromStdString(country.name.value_or(std::string())).toLower().contains(query)
            || QString::fromStdString(country.arabicName.value_or(std::string())).toLower().contains(query))
            rows.push_back(&country);
    }
    // count() reads the model, so the old value must be taken before the rows are replaced.
    const int before = count();
    m_filteredCountries.replace(std::move(rows));
    if (count() != before)
        Q_EMIT countChanged();
}

void DCountryScreenState::pick(int row)
{
    const Country *country = m_filteredCountries.row(row);
    if (country == nullptr)
        return;
    // The row number refers to the filtered rows. A country picked at row 7 and moved to row 0 by
    // a search is cleared by pick(0).
    if (m_pickedCountry != nullptr && m_pickedCountry->code == country->code)
        m_pickedCountry = nullptr;
    else
        m_pickedCountry = country;
    // The model is updated before the signal, so a handler sees the mark and hasPick agree.
    m_filteredCountries.setPicked(m_pickedCountry);
    Q_EMIT pickedCountryChanged();
}

bool DCountryScreenState::confirm()
{
    if (m_pickedCountry == nullptr || !m_pickedCountry->dialCode)
        return false;
    registry().find<DAuthController>().updateSelectedCountry(*m_pickedCountry);
    registry().find<Navigator>().back();
    return true;
}

} // namespace merdiva
