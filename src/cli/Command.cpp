/*
 * A count fails below the minimum, or above a maximum that is not negative; a negative maximum
 * means no limit.
 */
#include "cli/Command.h"

#include "cli/Arguments.h"

QString Command::checkOperands(const Arguments& arguments) const
{
    const qsizetype count = arguments.operands.size();
    if (count < m_declaration.minimumOperands ||
        (m_declaration.maximumOperands >= 0 && count > m_declaration.maximumOperands))
        return m_declaration.operandError;
    return QString();
}
