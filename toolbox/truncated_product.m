function varargout = truncated_product(varargin)
%TRUNCATED_PRODUCT  A times the first L columns of B.
%
%   C = truncated_product(A, B, L)
%
%   Returns the real rows(A) x L matrix
%
%       C = A(:, 1:mB) * B(:, 1:L),   mB = rows(B),
%
%   each element C(k, i) summed over j = 1..mB in increasing order,
%   starting from zero, of the rounded products A(k, j) * B(j, i): the
%   result is reproducible bit for bit, unlike a BLAS product.
%
%   Arguments (full double or single real arrays with two dimensions, no
%   more; complex ones are refused unless their imaginary parts are all
%   zero)
%     A     rows(A) x n with n >= mB: columns 1..mB are used.
%     B     mB x n with n >= L: columns 1..L are used.
%     L     number of output columns: a real numeric scalar truncated
%           toward zero; L <= 0 gives an empty rows(A) x 0 result, and the
%           sizes of A and B are not checked.
%   An A without rows is not read: C is 0 x L.  B without rows gives zeros.
%
%   Single arguments are converted exactly to double: C is double, with
%   the bits of the call on double() of the same arguments.
%
%   Errors, each with the identifier gaussgrid:truncated_product:<kind>
%   (raised before anything is allocated; Octave prefixes the message with
%   'truncated_product: ')
%     tooManyOutputs   2 outputs were requested, but there is only one:
%                        C = truncated_product(A, B, L)
%     missingArgument  argument L is missing; input format: [A, B, L]
%     tooManyInputs    4 arguments were given, but truncated_product takes
%                        3: [A, B, L]
%                                                       (A, B alike)
%     badType          A must be a full (non-sparse) double or single array
%                        (got a m x n c array)              (B alike)
%                      L must be a real numeric scalar   empty or not a number.
%     complexArgument  A must be real, but it is complex (the imaginary
%                        part of element k is v); pass real(A) if its real
%                        part is meant                      (B alike)
%     badDimensions    A must be a 2-D array; it has n dimensions (B alike)
%     badCount         L must be a number, not NaN
%                      L = v lies outside the 32-bit signed range
%     tooSmall         A must have at least mB columns (the row count of
%                        B); it has n
%                      B must have at least L columns (L); it has n
%     tooLarge         C would be m x L; at most 2147483647 elements are
%                        supported
%                      A has m x n elements; at most 2147483647 are
%                        supported               (or n rows; B alike)
%     outOfMemory      out of memory converting single values to double
%
%   Example
%     C = truncated_product([1 2 9; 3 4 9], [5 6 7; 8 9 10], 2)
%     % C = [21 24; 47 54]: the third column of A and of B take no part
%
%   See also legendre_table, paired_products.

% This file holds the help text; the compiled module of the same name
% beside it takes precedence when it is there.
error('gaussgrid:missingModule', ...
      'truncated_product: the compiled module is missing; build it and put it beside this file');
end

%!assert (truncated_product ([1 2; 3 4], [5 6 7; 8 9 10], 3), [21 24 27; 47 54 61])
%!assert (truncated_product ([1 2 3; 4 5 6], [1; 1], 1), [3; 9])
%!assert (truncated_product (ones (2, 3), zeros (0, 3), 2), zeros (2, 2))
%!assert (truncated_product (complex ([1 2; 3 4], 0), [1; 1], 1.9), [3; 7])
%!assert (truncated_product (single ([1 2; 3 4]), [1; 1], 1), [3; 7])
%!error <A must be real> truncated_product ([1 2; 3 4] + 1i, [1; 1], 1)
%!assert (size (truncated_product (ones (3), ones (3), -0.7)), [3, 0])

%!test
%! A = randn (7, 5);  B = randn (4, 6);
%! assert (truncated_product (A, B, 5), A(:, 1:4) * B(:, 1:5), 1e-13);

%!error <argument B is missing; input format: \[A, B, L\]> truncated_product (1)
%!error <A must have at least 2 columns \(the row count of B\)> truncated_product (1, [1; 1], 1)
%!error <B must have at least 3 columns \(L\); it has 2> truncated_product (1, [1 1], 3)
%!error <L = 10000000000 lies outside the 32-bit signed range> truncated_product (1, 1, 1e10)
%!error <A must be a 2-D array; it has 3 dimensions> truncated_product (ones (1, 1, 2), 1, 1)
