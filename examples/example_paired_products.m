% paired_products forms X(:, l) = w_l * A * P(:, l) and
% Y(:, l) = g_l * w_l * B * P(:, l), l counted from 0, with g_l the real
% part of c_l for even l, 1i times its imaginary part for odd l, and all of
% c_l for the last column.  Here on a small case, next to the same
% products written with the host's operators.
A = [1 2; 3 4; 5 6];                       % 3 x 2: mA = 3
B = [1 -1; 2 0];                           % 2 x 2: mB = 2
P = [1 0 1 2; 0 1 1 -1];                   % mP = 2 rows, L = 4 columns
w = [1 2 3 4];
c = [1+2i, 3+4i, 5+6i, 7+8i];
[X, Y] = paired_products(A, B, P, 4, w, c)

g = [real(c(1)), 1i * imag(c(2)), real(c(3)), c(4)];
assert(isequal(X, A * P .* w));
assert(isequal(Y, B * P .* (g .* w)));
disp('X and Y agree with A*P.*w and B*P.*(g.*w)');
