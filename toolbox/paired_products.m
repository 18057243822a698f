function varargout = paired_products(varargin)
%PAIRED_PRODUCTS  Weighted products with paired real/imaginary columns.
%
%   [X, Y] = paired_products(A, B, P, L, w, c)
%   X = paired_products(A, B, P, L, w, c)        (Y is then not computed)
%
%   With mP = rows(P), columns l counted from 0 (column l is X(:, l+1)):
%
%       X(:, l) = w_l * A(:, 1:mP) * P(:, l)          real, rows(A) x L
%       Y(:, l) = g_l * w_l * B(:, 1:mP) * P(:, l)    complex, rows(B) x L
%
%   where g_l = real(c_l) for even l < L-1, 1i*imag(c_l) for odd l < L-1,
%   and g_l = c_l for the last column l = L-1, whatever its parity.  The
%   columns thus pair up as (0, 1), (2, 3), ...: the first of a pair takes
%   the real part of c, the second the imaginary part, the last column both.
%   Each element is a sum over j = 1..mP in increasing order, starting
%   from zero, of the terms (w_l*A(k,j))*P(j,l) for X and
%   ((real(c_l)*w_l)*B(k,j))*P(j,l) (imag(c_l) for the imaginary part) for
%   Y, each rounded in that grouping.
%
%   Arguments (all full double or single arrays; A, B, P and w are real:
%   complex ones are refused unless their imaginary parts are all zero)
%     A     rows(A) x n with n >= mP: columns 1..mP are used.  A, B and P
%           are matrices: two dimensions, no more.
%     B     rows(B) x n with n >= mP: columns 1..mP are used.
%     P     mP x n with n >= L: columns 1..L are used.
%     L     number of output columns: a real numeric scalar truncated
%           toward zero; L <= 0 gives empty rows(A) x 0 and rows(B) x 0
%           results, and the sizes of A, B, P, w, c are not checked.
%     w     at least L weights, w(1..L) in storage order, any shape.
%     c     at least L complex factors, c(1..L) in storage order, any
%           shape; a real c has zero imaginary parts.
%   An A (or B) without rows is not read: X (or Y) is then 0 x L.
%
%   Single arguments are converted exactly to double: X and Y are double,
%   with the bits of the call on double() of the same arguments.  Octave
%   turns a Y whose imaginary parts are all zero into a real array, so
%   iscomplex(Y) may be false.
%
%   Errors, each with the identifier gaussgrid:paired_products:<kind>
%   (raised before anything is allocated; Octave prefixes the message with
%   'paired_products: ')
%     tooManyOutputs   3 outputs were requested, but there are only two:
%                        [X, Y] = paired_products(A, B, P, L, w, c)
%     missingArgument  argument w is missing; input format: [A, B, P, L, w,
%                        c]    fewer than six arguments (names the first
%                        missing one).
%     tooManyInputs    7 arguments were given, but paired_products takes
%                        6: [A, B, P, L, w, c]
%     badType          A must be a full (non-sparse) double or single array
%                        (got a m x n c array)       (B, P, w, c alike)
%                      L must be a real numeric scalar   empty or not a number.
%     complexArgument  A must be real, but it is complex (the imaginary
%                        part of element k is v); pass real(A) if its real
%                        part is meant                 (B, P, w alike)
%     badDimensions    A must be a 2-D array; it has n dimensions
%                                                        (B, P alike)
%     badCount         L must be a number, not NaN
%                      L = v lies outside the 32-bit signed range
%     tooSmall         A must have at least mP columns (the row count of
%                        P); it has n                        (B alike)
%                      P must have at least L columns (L); it has n
%                      w must have at least L = n elements; it has m
%                                                            (c alike)
%     tooLarge         X would be m x L; at most 2147483647 elements are
%                        supported                                  (Y)
%                      A has m x n elements; at most 2147483647 are
%                        supported          (or n rows; B, P, w, c alike)
%     outOfMemory      out of memory converting single values to double
%
%   Example
%     A = [1 2; 3 4];  B = [1 0; 0 1];  P = [1 0 1; 0 1 1];
%     [X, Y] = paired_products(A, B, P, 3, [1 2 3], [1+2i, 3+4i, 5+6i])
%     % X = [1 4 9; 3 8 21],  Y = [1, 0, 15+18i; 0, 8i, 15+18i]
%
%   See also truncated_product, legendre_table.

% This file holds the help text; the compiled module of the same name
% beside it takes precedence when it is there.
error('gaussgrid:missingModule', ...
      'paired_products: the compiled module is missing; build it and put it beside this file');
end

%!test
%! ## 1 x 1 A and B, a row of ones as P: Y shows which part of c each
%! ## column takes, for L = 1 .. 5.
%! c = [1+2i, 3+4i, 5+6i, 7+8i, 9+10i];
%! Y = {3+6i;  [3, 9+12i];  [3, 12i, 15+18i];  [3, 12i, 15, 21+24i];
%!      [3, 12i, 15, 24i, 27+30i]};
%! for L = 1:5
%!   [x, y] = paired_products (2, 3, ones (1, 5), L, ones (1, 5), c);
%!   assert (x, 2 * ones (1, L));
%!   assert (y, Y{L});
%! end

%!test
%! ## Against the host's products; surplus columns and elements are ignored.
%! A = randn (5, 4);  B = randn (3, 4);  P = randn (3, 6);  w = randn (6, 1);
%! c = randn (1, 6) + 1i * randn (1, 6);
%! [X, Y] = paired_products (A, B, P, 4.9, w, c);
%! g = [real(c(1)), 1i*imag(c(2)), real(c(3)), c(4)];
%! assert (X, A(:, 1:3) * P(:, 1:4) .* w(1:4).', 1e-13);
%! assert (Y, B(:, 1:3) * P(:, 1:4) .* (g .* w(1:4).'), 1e-13);

%!test
%! [X, Y] = paired_products (ones (2, 3), ones (4, 3), ones (3, 2), -0.7, 1, 1);
%! assert (size (X), [2, 0]);  assert (size (Y), [4, 0]);

%!error <argument c is missing; input format: \[A, B, P, L, w, c\]> paired_products (1, 2, 3, 1, 1)
%!error <A must have at least 2 columns \(the row count of P\)> paired_products (1, 1, [1; 1], 1, 1, 1)
%!error <w must have at least L = 2 elements; it has 1> paired_products (1, 1, [1 1], 2, 1, [1 1])
%!error <L must be a number, not NaN> paired_products (1, 1, 1, NaN, 1, 1)
%!error <P must be a full \(non-sparse\) double or single array> paired_products (1, 1, sparse (1), 1, 1, 1)
%!error <w must be real> paired_products (1, 1, 1, 1, 1i, 1)
%!error <B must be a 2-D array; it has 3 dimensions> paired_products (1, ones (1, 1, 2), 1, 1, 1, 1)
