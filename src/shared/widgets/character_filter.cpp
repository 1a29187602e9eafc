/*
 * Builds input validators from a per-character predicate. validate rewrites the text to only the
 * allowed characters and never refuses an edit.
 */
#include "shared/widgets/character_filter.h"

namespace dk {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

CharacterFilter::CharacterFilter(std::function<bool(QChar)> allows, QObject *parent)
    : QValidator(parent), m_allows(std::move(allows))
{
}

CharacterFilter *CharacterFilter::digits(QObject *parent) { return new CharacterFilter(isDigit, parent); }

CharacterFilter *CharacterFilter::signedDecimal(QObject *parent)
{
    return new CharacterFilter([](QChar c) { return isDigit(c) || c == u'.' || c == u'-'; }, parent);
}

QString CharacterFilter::kept(const QString &text) const
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (m_allows(c)) out += c;
    return out;
}

QValidator::State CharacterFilter::validate(QString &input, int &pos) const
{
    // The cursor keeps its place among the characters that stay.
    const int before = int(kept(input.left(pos)).size());
    input = kept(input);
    pos = before;
    // Always Acceptable, because the text has already been filtered.
    return Acceptable;
}

} // namespace dk
