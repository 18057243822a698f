function varargout = legendre_table(varargin)
%LEGENDRE_TABLE  Orthonormal Legendre functions of degrees 0 .. L-1.
%
%   T = legendre_table(x, L)
%
%   Returns the real m x L table
%
%       T(k, l) = sqrt(l + 1/2) * P_l(x_k),   k = 0..m-1,  l = 0..L-1
%
%   (T(k+1, l+1) in host indexing), where P_l is the Legendre polynomial of
%   degree l with P_l(1) = 1; the factor sqrt(l + 1/2) makes the columns
%   orthonormal on [-1, 1].  The polynomials come from Bonnet's recurrence
%   P_0 = 1, P_1 = x, P_l = b_l*P_{l-2} + (a_l*x)*P_{l-1} with
%   a_l = (2l - 1)/l and b_l = -(l - 1)/l, each product rounded in that
%   grouping; the factor sqrt(l + 0.5) is applied after the whole
%   recurrence.  Points outside [-1, 1] go through the same recurrence.
%
%   Arguments
%     x     full double or single real array of any shape (complex only
%           with all-zero imaginary parts); m = rows(x) is the number of
%           points, which are the first m elements x(1:m) in storage order:
%           all of a column vector, only x(1) of a row vector, the first
%           column of a matrix (or of an array of more dimensions).  An x
%           of more than one column warns (identifier
%           gaussgrid:legendre_table:firstColumnOnly, once per load of the
%           module: clear legendre_table shows it again) that only the
%           first column's m rows are used; pass x(:) for a table at all
%           its points.  The table is the same either way.
%     L     number of degrees (columns): a real numeric scalar truncated
%           toward zero; L <= 0 gives an empty m x 0 table.
%
%   A single x is converted exactly to double: T is double, with the bits
%   of the call on double(x).
%
%   Errors, each with the identifier gaussgrid:legendre_table:<kind>
%   (raised before anything is allocated; Octave prefixes the message with
%   'legendre_table: ')
%     tooManyOutputs   2 outputs were requested, but there is only one:
%                        T = legendre_table(x, L)
%     missingArgument  argument L is missing; input format: [x, L] (x alike)
%     tooManyInputs    3 arguments were given, but legendre_table takes 2:
%                        [x, L]
%     badType          x must be a full (non-sparse) double or single
%                        array (got a m x n c array)
%                      L must be a real numeric scalar   empty or not a number.
%     complexArgument  x must be real, but it is complex (the imaginary
%                        part of element k is v); pass real(x) if its real
%                        part is meant
%     tooSmall         x must hold at least m = n points (its row count); it
%                        has no columns
%     badCount         L must be a number, not NaN
%                      L = v lies outside the 32-bit signed range
%     tooLarge         T would be m x L; at most 2147483647 elements are
%                        supported
%                      x has m x n elements; at most 2147483647 are
%                        supported                             (or n rows)
%     outOfMemory      out of memory converting single values to double
%
%   Example: the columns are orthonormal under Gauss-Legendre quadrature
%     [x, q] = legendre_nodes(20);           % nodes and weights
%     T = legendre_table(x, 10);
%     norm(T' * (q .* T) - eye(10))          % about 2e-15
%
%   See also legendre_nodes, truncated_product, paired_products.

% This file holds the help text; the compiled module of the same name
% beside it takes precedence when it is there.
error('gaussgrid:missingModule', ...
      'legendre_table: the compiled module is missing; build it and put it beside this file');
end

%!test
%! ## Exact unscaled values at x = 0.5 and x = 0; x = +-1 gives the scale.
%! s = sqrt ((0:4) + 0.5);
%! assert (legendre_table (0.5, 3), s(1:3) .* [1, 0.5, -0.125]);
%! assert (legendre_table (0, 5), s .* [1, 0, -0.5, 0, 0.375]);
%! assert (legendre_table ([1; -1], 5), [s; s .* (-1).^(0:4)], 1e-14);

%!test
%! ## Only the first rows(x) elements are points; L truncates toward zero.
%! assert (size (legendre_table ([0.1, 0.2, 0.3], 3.9)), [1, 3]);
%! assert (legendre_table ([0.1, 0.2; 0.3, 0.4], 2), legendre_table ([0.1; 0.3], 2));
%! assert (size (legendre_table (zeros (0, 1), 4)), [0, 4]);
%! assert (size (legendre_table ([1; 2], 0.7)), [2, 0]);

%!test
%! ## Against the host's Legendre functions (unnormalised, m = 0 row).
%! x = linspace (-1, 1, 7)';
%! P = zeros (7, 6);
%! for l = 0:5
%!   p = legendre (l, x');
%!   P(:, l+1) = sqrt (l + 0.5) * p(1, :)';
%! end
%! assert (legendre_table (x, 6), P, 1e-13);

%!error <argument L is missing; input format: \[x, L\]> legendre_table (1)
%!error <x must be a full \(non-sparse\) double or single array> legendre_table (int8 (1), 2)
%!error <x must be real> legendre_table (0.5i, 2)
%!assert (legendre_table (single ([0.25; 0.5]), 3), legendre_table ([0.25; 0.5], 3))
%!error <x must hold at least m = 2 points> legendre_table (zeros (2, 0), 1)
%!error <L must be a real numeric scalar> legendre_table (1, [])
