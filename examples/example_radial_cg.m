% Radial reconstruction from several receiver coils: golden-angle spokes,
% density compensation, coil sensitivity maps (SENSE) and conjugate
% gradients on the normal equations, through nufft2_operator.
%
% The image x (N x N) is seen by C coils with smooth sensitivities S(:,:,c);
% coil c measures y(:, c) = A (S(:,:,c) .* x) at the K radial points.  With
% the density weights W (nufft2_density: about the distance of a point from
% the origin, which evens out the crowding of the spokes near the centre), the
% reconstruction solves
%     sum_c conj(S_c) .* A' W A (S_c .* x) = sum_c conj(S_c) .* A' W y_c
% by pcg.  Given the maps, nufft2_operator builds both sides: A.rhs(y) is
% the right-hand side, and A.normal the left, in its Toeplitz form: a
% kernel computed once when the operator is made, then two FFTs per coil
% and iteration, no gridding.  One gridding step (the right-hand side
% alone, scaled) is the classic first guess; CG improves on it, as far as
% the measured part of k-space allows.  The adjoint identity of the
% operator is checked first, to about its tolerance, and the Toeplitz
% form against the forward-then-adjoint form.
N = 64;  C = 4;  spokes = 96;  per_spoke = 2 * N;  tol = 1e-9;

% Golden-angle spokes through the centre of k-space, one period wide.
angle = (0:spokes-1) * pi * (sqrt(5) - 1) / 2;
r = ((0:per_spoke-1) - per_spoke / 2 + 0.5) / per_spoke * N;   % |r| < N/2
xi1 = r(:) * cos(angle);  xi2 = r(:) * sin(angle);
xi1 = xi1(:);  xi2 = xi2(:);  K = numel(xi1);
% Density weights by nufft2_density's iteration; on these spokes they
% follow the |k| ramp, abs(r(:)) * ones(1, spokes) up to a scale, which
% works as well here.
weights = nufft2_density(xi1, xi2, N, N);

% A phantom of disks, and coil sensitivities peaking at four sides.
[cols, rows] = meshgrid(((1:N) - N/2 - 1) / N);
image = double(cols.^2 + rows.^2 < 0.40^2) ...
      - 0.6 * double((cols - 0.08).^2 + (rows / 1.4).^2 < 0.22^2) ...
      + 0.4 * double((cols + 0.18).^2 + (rows + 0.12).^2 < 0.07^2);
centres = [0.5 0; -0.5 0; 0 0.5; 0 -0.5];
S = zeros(N, N, C);
for c = 1:C
  S(:, :, c) = exp(-((cols - centres(c, 1)).^2 + (rows - centres(c, 2)).^2) / 0.3) ...
             .* exp(1i * pi * c / C);
end

tic;
A = nufft2_operator(xi1, xi2, N, N, tol, 'weights', weights, 'maps', S);
made = toc;

% The adjoint identity with the maps: one image in, C coils out.
x = randn(N, N) + 1i * randn(N, N);
y = randn(K, C) + 1i * randn(K, C);
Ax = A.forward(x);                                  % K x C, one call
left = sum(conj(Ax(:)) .* y(:));
right = sum(conj(x(:)) .* reshape(A.adjoint(y), [], 1));
mismatch = abs(left - right) / (norm(Ax(:)) * norm(y(:)));
fprintf('adjoint identity over %d coils: mismatch %.1e (tol %.0e)\n', C, mismatch, tol);
assert(mismatch < 10 * tol);

% The Toeplitz form against forward, weights and adjoint on the same x.
G = nufft2_operator(xi1, xi2, N, N, tol, 'weights', weights, 'maps', S, 'normal', 'gridding');
difference = norm(A.normal(x(:)) - G.normal(x(:))) / norm(G.normal(x(:)));
fprintf('Toeplitz form against the gridding form: %.1e (kernel made in %.2f s)\n', ...
        difference, made);
assert(difference < 10 * tol);

data = A.forward(image);                            % the C coils' samples
b = A.rhs(data);
tic;
gridded = reshape(b, N, N);
gridded = gridded * (gridded(:)' * image(:)) / (gridded(:)' * gridded(:));   % best scale
[v, flag, relres, iterations] = pcg(A.normal, b, 1e-6, 40);
seconds = toc;
recon = A.image(v);
err = @(z) norm(z(:) - image(:)) / norm(image(:));
fprintf(['K = %d points, %d coils: gridding error %.3f, CG error %.3f after %d iterations ', ...
         '(residual %.1e, %.2f s)\n'], K, C, err(gridded), err(recon), iterations, relres, seconds);
% The spokes reach |k| < N/2 only: the corners of k-space stay unmeasured,
% which bounds how close any reconstruction of the sharp-edged phantom gets.
assert(err(recon) < 0.7 * err(gridded) && relres < 1e-2);
