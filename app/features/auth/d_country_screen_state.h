#pragma once

#include "records/countries_list.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace merdiva {

// The rows of the country picker: catalogue rows (shared, never copied), each
// with its title in the interface language and whether it is the pick.
class CountryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by DCountryScreenState")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DialCodeRole,
        FlagRole,
        PickedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const std::vector<const Country *> &rows() const { return m_rows; }
    [[nodiscard]] const Country *row(int index) const;

    // Replaces every row in one reset.
    void replace(std::vector<const Country *> rows);
    void setArabic(bool arabic);
    void setPicked(const Country *picked);

private:
    std::vector<const Country *> m_rows;
    const Country *m_picked = nullptr;
    bool m_arabic = true;
};

// The state of the country picker: the catalogue filtered by the search, and
// the picked row. Each opening starts afresh: everything, no search, no pick.
class DCountryScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(merdiva::CountryListModel *filteredCountries READ filteredCountries CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasPick READ hasPick NOTIFY pickedCountryChanged)
    // The interface language; titles are Arabic names in "ar" only.
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)

public:
    explicit DCountryScreenState(QObject *parent = nullptr);

    [[nodiscard]] CountryListModel *filteredCountries() { return &m_filteredCountries; }
    [[nodiscard]] int count() const { return m_filteredCountries.rowCount(); }
    [[nodiscard]] bool hasPick() const { return m_pickedCountry != nullptr; }
    [[nodiscard]] const Country *pickedCountry() const { return m_pickedCountry; }
    [[nodiscard]] QString locale() const { return m_locale; }
    void setLocale(const QString &locale);

    // The rows whose English or Arabic name, lower-cased, holds the trimmed,
    // lower-cased text, in catalogue order; the pick stays whatever the rows.
    Q_INVOKABLE void search(const QString &text);
    // Picks the row, or clears the pick when the row is the picked country.
    Q_INVOKABLE void pick(int row);
    // Hands the pick to sign-in and goes back; does nothing without a pick
    // that has a dialling code. True when it confirmed.
    Q_INVOKABLE bool confirm();

Q_SIGNALS:
    void countChanged();
    void pickedCountryChanged();
    void localeChanged();

private:
    CountryListModel m_filteredCountries;
    const Country *m_pickedCountry = nullptr;
    QString m_locale = QStringLiteral("ar");
};

} // namespace merdiva
